/*
 * Writes drum maps from sample banks and checks them in two ways. int_values pulls the numbers
 * straight out of the text, which shows the order of the items and their channel, while
 * read_names_file parses the document to show which keys carry names. Raw searches also cover
 * escaping and empty names.
 */
#include "writers/cubase_drums.h"

#include <gtest/gtest.h>

#include <string>

#include "names_file_reading.h"
#include "sample_bank.h"

namespace velqora {
namespace {

// The values of every `<int name="NAME" value="..."/>` in `text`, in order.
std::vector<std::string> int_values(const std::string& text,
                                    const std::string& name) {
  std::vector<std::string> values;
  const std::string start = "<int name=\"" + name + "\" value=\"";
  for (std::size_t at = text.find(start); at != std::string::npos;
       at = text.find(start, at + 1)) {
    // The value runs from here to the next quote. The match is textual, so a change in spacing or
    // attribute order yields an empty list, which the size check then catches.
    const std::size_t from = at + start.size();
    values.push_back(text.substr(from, text.find('"', from) - from));
  }
  return values;
}

TEST(WriteCubaseDrumMap, AllNotesInOrderOnTheRhythmPartsChannel) {
  // The rhythm part's channel (0 to 15, or above for none) to the map's.
  const std::pair<int, std::string> cases[] = {
      {9, "9"}, {0, "0"}, {15, "15"}, {16, "9"}};
  // 16 is past the last channel, and the map then falls back to 9, the same value that channel 9
  // gives.
  for (const auto& [rhythm, channel] : cases) {
    bank names = testing::power_on_bank("Kit");
    names.channels.rhythm = static_cast<std::uint8_t>(rhythm);
    const std::string text = write_cubase_drum_map(names);
    const auto notes = int_values(text, "INote");
    ASSERT_EQ(notes.size(), 128u);
    for (int n = 0; n < 128; ++n) EXPECT_EQ(notes[n], std::to_string(n));
    EXPECT_EQ(int_values(text, "ONote"), notes);
    EXPECT_EQ(int_values(text, "DisplayNote"), notes);
    EXPECT_EQ(int_values(text, "Channel"),
              std::vector<std::string>(128, channel))
        << rhythm;
  }
}

TEST(WriteCubaseDrumMap, NamesTheRhythmKeysAndNoOtherNote) {
  bank names = testing::power_on_bank("A & B");
  const std::string text = write_cubase_drum_map(names);
  EXPECT_NE(text.find("<string name=\"Name\" value=\"A &amp; B Drums\""),
            std::string::npos);
  const auto reading = testing::read_names_file("cubase-drums", text);
  ASSERT_TRUE(reading.has_value());
  EXPECT_EQ(reading->keys.size(), 34u);
  EXPECT_EQ(reading->keys.at(35), "Acou BD");
  // 35 is the lowest key asserted to have a name; the note just below it must be missing from the
  // reading, not present with an empty name.
  EXPECT_EQ(reading->keys.count(34), 0u);
  // 128 items, each with a name, empty where the key has none.
  std::size_t names_written = 0;
  for (std::size_t at = text.find("<string name=\"Name\" value=\"");
       at != std::string::npos;
       at = text.find("<string name=\"Name\" value=\"", at + 1)) {
    ++names_written;
  }
  // The extra one is the map's own name, which uses the same tag as the 128 items.
  EXPECT_EQ(names_written, 1u + 128u);
}

}  // namespace
}  // namespace velqora
