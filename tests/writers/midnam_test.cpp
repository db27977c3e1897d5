/*
 * Checks the MIDNAM document through parse_midnam, so the expected strings are what a reader gets
 * after the XML escapes are undone. The first test covers programs, keys and channel assignments
 * at power-on, the second moves the rhythm channel and then switches it off, and the last runs
 * awkward titles and names through the same path. An unreadable document ends the test before its
 * fields are used.
 */
#include "writers/midnam.h"

#include <gtest/gtest.h>

#include <string>

#include "midnam_parse.h"
#include "sample_bank.h"

namespace velqora {
namespace {

TEST(WriteMidnamDocument, NamesEveryProgramAndTheRhythmKeys) {
  bank names = testing::power_on_bank("My Title Text    ");
  testing::set_memory_patch(names, 3, 2, "Lead 1    ");
  testing::set_memory_patch(names, 4, 11, "");
  const std::string text = write_midnam_document(names);
  const auto reading = testing::parse_midnam(text);
  ASSERT_TRUE(reading.has_value()) << text;

  EXPECT_EQ(reading->author, "Velqora");
  EXPECT_EQ(reading->manufacturer, "Roland");
  // The model carries the title without its trailing spaces, after a fixed prefix.
  EXPECT_EQ(reading->model, "MT-32: My Title Text");
  ASSERT_EQ(reading->patches.size(), 128u);
  for (int k = 0; k < 128; ++k) {
    EXPECT_EQ(reading->patches[k].first, k);
  }
  EXPECT_EQ(reading->patches[0].second, "AcouPiano1");
  EXPECT_EQ(reading->patches[3].second, "Lead 1");
  EXPECT_EQ(reading->patches[4].second, "(M12 empty)");
  EXPECT_EQ(reading->patches[127].second, "JungleTune");
  // The power-on key map: 34 keys from 35 to 75.
  EXPECT_EQ(reading->notes.size(), 34u);
  EXPECT_EQ(reading->notes.at(35), "Acou BD");
  EXPECT_EQ(reading->notes.at(75), "Claves");
  // Key 74 lies between the first and last named keys but has no name itself, so it is left out
  // and not written as a blank note.
  EXPECT_EQ(reading->notes.count(74), 0u);
  // Parts on 2 to 9 and rhythm on 10 at power-on; every channel assigned.
  ASSERT_EQ(reading->assignments.size(), 16u);
  EXPECT_EQ(reading->assignments.at(10), "Rhythm");
  EXPECT_EQ(reading->assignments.at(2), "Parts");
  EXPECT_EQ(text.find("\n"), text.find("\r\n") + 1);
}

TEST(WriteMidnamDocument, FollowsTheChannelsTheDumpSets) {
  bank names = testing::power_on_bank("Kit");
  // The bank counts channels from 0 and the document from 1. Once the rhythm part moves away,
  // channel 10 falls to the parts' set.
  names.channels.rhythm = 0;  // channel 1
  const auto moved = testing::parse_midnam(write_midnam_document(names));
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->assignments.at(1), "Rhythm");
  EXPECT_EQ(moved->assignments.at(10), "Parts");

  names.channels.rhythm = 16;  // the rhythm part listens to no channel
  const auto off = testing::parse_midnam(write_midnam_document(names));
  ASSERT_TRUE(off.has_value());
  for (const auto& [channel, set] : off->assignments) {
    EXPECT_EQ(set, "Parts") << channel;
  }
  // The key names stay in the document even when no channel is assigned to them.
  EXPECT_EQ(off->notes.size(), 34u);
}

// One row of the table: a title and a patch name as bytes in the bank, beside the text a reader
// must get back.
struct hostile_case {
  // Printed with a failure, to tell which row broke.
  const char* why;
  std::string title;
  std::string patch_name;
  std::string model;  // as a reader sees it
  std::string shown;  // patch 0 as a reader sees it
};

TEST(WriteMidnamDocument, AnyTitleAndNameGiveAValidDocument) {
  // Valid UTF-8 passes through; other bytes are read as Windows-1252, so 80 becomes the euro sign
  // and the cut sequence E3 83 becomes two characters, C3 A3 and C6 92. Control bytes, the tab
  // included, turn into one question mark each. A blank title falls back to "untitled", a blank
  // name to the label of its timbre, slot 0 being M1.
  const hostile_case cases[] = {
      {"XML's special characters", "Rock & <Roll> \"1\"", "A&B<C>\"D\"",
       "MT-32: Rock & <Roll> \"1\"", "A&B<C>\"D\""},
      {"control bytes", "Tab\there\x01", "Bell\x02\x1b", "MT-32: Tab?here?",
       "Bell??"},
      {"an empty title", "", "Piano", "MT-32: untitled", "Piano"},
      {"a title of spaces", "    ", "Piano", "MT-32: untitled", "Piano"},
      {"a Windows-1252 file name", "Caf\xe9 \x80", "x",
       "MT-32: Caf\xc3\xa9 \xe2\x82\xac", "x"},
      {"UTF-8 stays", "\xe3\x83\x89\xe3\x83\xa9\xe3\x83\xa0", "x",
       "MT-32: \xe3\x83\x89\xe3\x83\xa9\xe3\x83\xa0", "x"},
      {"a cut UTF-8 sequence", "ab\xe3\x83", "x", "MT-32: ab\xc3\xa3\xc6\x92",
       "x"},
      {"a name of spaces alone", "T", "          ", "MT-32: T", "(M1 empty)"},
  };
  for (const auto& c : cases) {
    bank names = testing::power_on_bank(c.title);
    testing::set_memory_patch(names, 0, 0, c.patch_name);
    const auto reading = testing::parse_midnam(write_midnam_document(names));
    ASSERT_TRUE(reading.has_value()) << c.why;
    EXPECT_EQ(reading->model, c.model) << c.why;
    ASSERT_EQ(reading->patches.size(), 128u) << c.why;
    EXPECT_EQ(reading->patches[0].second, c.shown) << c.why;
  }
}

}  // namespace
}  // namespace velqora
