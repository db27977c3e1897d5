/*
 * Checks the plain-text listing of a bank line by line, with exact spacing, since the column
 * alignment is part of what is tested. The listing is split into lines once, and fixed indexes
 * then pick out the title, the programs, the rhythm keys and, last, the songs. A change in the
 * number of lines in one section shifts the indexes of those after it.
 */
#include "writers/listing.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sample_bank.h"

namespace velqora {
namespace {

// getline drops the newline and adds no empty last line for a text that ends in one, so the counts
// below are of real lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(BankListing, TheTitleTheProgramsAndTheKeysInColumns) {
  bank names = testing::power_on_bank("My Title  ");
  testing::set_memory_patch(names, 1, 63, "");
  // Four characters but five bytes once in UTF-8; padding by bytes would pull the Timbre column
  // one place left.
  testing::set_memory_patch(names, 2, 0, "Caf\xe9");
  const std::string text = bank_listing(names);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  const auto lines = lines_of(text);
  // Title, blank line and header, then programs at 3 to 130, a blank line and a header, then keys
  // at 133 to 166.
  ASSERT_EQ(lines.size(), 3u + 128u + 2u + 34u);
  EXPECT_EQ(lines[0], "Title: My Title");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "Program  Name         Timbre");
  EXPECT_EQ(lines[3], "      0  AcouPiano1   built-in A 1");
  EXPECT_EQ(lines[4], "      1  (M64 empty)  memory 64");
  // Columns count characters, not bytes.
  EXPECT_EQ(lines[5], "      2  Caf\xc3\xa9         memory 1");
  EXPECT_EQ(lines[130], "    127  JungleTune   built-in B 64");
  EXPECT_EQ(lines[132], "Key  Name         Timbre");
  EXPECT_EQ(lines[133], " 35  Acou BD      rhythm R1");

  for (auto& key : names.rhythm_keys) key.reset();
  EXPECT_EQ(lines_of(bank_listing(names)).back(), "(no rhythm key has a name)");
}

// Leaves the outcome, reason and name_taken at their defaults, which list as music that was
// written.
listed_song music(std::string file, std::string source, std::uint64_t ms,
                  std::vector<unsigned> channels,
                  std::vector<unsigned> programs) {
  listed_song song;
  song.file = std::move(file);
  song.source = std::move(source);
  song.length_ms = ms;
  song.channels = std::move(channels);
  song.programs = std::move(programs);
  return song;
}

TEST(BankListing, TheSongsInColumnsAfterTheKeys) {
  bank names = testing::power_on_bank("Game");
  // Measured before any song is added, so the song section can be found whatever the length of the
  // bank's part.
  const std::size_t bank_lines = lines_of(bank_listing(names)).size();
  // 83,999 ms is cut to 83 whole seconds, 1:23, not rounded up to 1:24. The programs come unsorted
  // to show that they are sorted before runs are joined: 1, 5-7, 128.
  names.songs.push_back(music("sound 001.mid", "sound 1 in RESOURCE.001 (LZW)",
                              83'999, {2, 3, 4, 5, 10}, {128, 1, 5, 6, 7}));
  // Music with no channels or programs shows a dash in each column, unlike the blanks of a song
  // that isn't music.
  names.songs.push_back(
      music("sound 10.mid", "sound 10 in RESOURCE.001", 761'000, {}, {}));
  listed_song digital =
      music("sound 002.mid", "sound 2 in RESOURCE.001", 0, {}, {});
  digital.what = song_entry::outcome::digital;
  names.songs.push_back(digital);
  // Keeps the file name of the digital sound: both rows must appear, as the listing doesn't merge
  // songs by name.
  listed_song damaged = digital;
  damaged.what = song_entry::outcome::damaged;
  damaged.reason = "its track list runs past the end";
  names.songs.push_back(damaged);

  const auto lines = lines_of(bank_listing(names));
  // Six more lines: a blank one, the header and the four songs.
  ASSERT_EQ(lines.size(), bank_lines + 6);
  EXPECT_EQ(lines[bank_lines], "");
  EXPECT_EQ(lines[bank_lines + 1],
            "Song           Length  Channels  Programs     Source");
  EXPECT_EQ(lines[bank_lines + 2],
            "sound 001.mid    1:23  2-5, 10   1, 5-7, 128  "
            "sound 1 in RESOURCE.001 (LZW)");
  EXPECT_EQ(lines[bank_lines + 3],
            "sound 10.mid    12:41  -         -            "
            "sound 10 in RESOURCE.001");
  EXPECT_EQ(lines[bank_lines + 4],
            "sound 002.mid                                 "
            "sound 2 in RESOURCE.001: a digital sound: not written");
  EXPECT_EQ(lines[bank_lines + 5],
            "sound 002.mid                                 "
            "sound 2 in RESOURCE.001: damaged: its track list runs past the "
            "end: not written");
}

}  // namespace
}  // namespace velqora
