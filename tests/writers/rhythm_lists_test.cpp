// The formats of the rhythm keys alone: Studio One's pitch list and
// REAPER's note names.
#include <gtest/gtest.h>

#include <string>

#include "sample_bank.h"
#include "writers/pitchlist.h"
#include "writers/reaper_notes.h"

namespace velqora {
namespace {

using testing::crlf_lines;

// The bank both tests write. Of the 34 keys named at power-on, key 36 is dropped, and key 37 had a
// name already, so 33 remain. The quotes and angle brackets show which writer escapes them, and
// the trailing spaces show that both trim.
bank kit() {
  bank names = testing::power_on_bank("Kit \"1\"    ");
  // Key 36 plays nothing; key 37 a memory timbre named "<Snare>".
  names.rhythm_keys[36 - 24].reset();
  names.rhythm_keys[37 - 24] = named_key{timbre_name::from_text("<Snare>  "),
                                         {name_source::kind::memory, 4}};
  return names;
}

TEST(WritePitchList, TheNamedKeysUnderTheTitle) {
  const auto lines = crlf_lines(write_pitch_list(kit()));
  ASSERT_EQ(lines.size(), 2u + 33u + 1u);
  EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  EXPECT_EQ(lines[1], "<Music.PitchNameList title=\"Kit &quot;1&quot;\">");
  EXPECT_EQ(lines[2], "\t<Music.PitchName pitch=\"35\" name=\"Acou BD\"/>");
  // Key 36 has no line, so 37 follows 35 directly, its brackets escaped for an XML attribute.
  EXPECT_EQ(lines[3],
            "\t<Music.PitchName pitch=\"37\" name=\"&lt;Snare&gt;\"/>");
  EXPECT_EQ(lines.back(), "</Music.PitchNameList>");
}

TEST(WriteReaperNoteNames, TheCommentLineThenTheNamedKeys) {
  const auto lines = crlf_lines(write_reaper_note_names(kit()));
  ASSERT_EQ(lines.size(), 1u + 33u);
  EXPECT_EQ(lines[0], "# MIDI note/CC name map");
  EXPECT_EQ(lines[1], "35 Acou BD");
  // The same name stays unescaped in this plain-text format.
  EXPECT_EQ(lines[2], "37 <Snare>");
  EXPECT_EQ(lines.back(), "75 Claves");

  bank silent = kit();
  for (auto& key : silent.rhythm_keys) key.reset();
  // Without a named key the comment line is still written, with its line end.
  EXPECT_EQ(write_reaper_note_names(silent), "# MIDI note/CC name map\r\n");
}

}  // namespace
}  // namespace velqora
