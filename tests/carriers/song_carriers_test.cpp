/*
 * Builds song files in memory from short scripts and checks which songs come out of single files,
 * archives and a folder. compiled() turns a script into bytes, read_file_songs or
 * read_folder_songs reads them, and collected_songs keeps the entries handed over in their order.
 * The folder test counts the bytes read per file instead of songs, because what matters there is
 * which files are left alone past their head.
 */
#include "carriers/song_carriers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "compiled_script.h"
#include "memory_files.h"

namespace velqora {
namespace {

using testing::compiled;
using bytes = std::vector<std::uint8_t>;

// Appends, so a test can pass one sink to two readings: a count still at 1 after the second shows
// that it handed over nothing.
class collected_songs final : public song_sink {
 public:
  void take(song_entry&& entry) override { songs.push_back(std::move(entry)); }
  std::vector<song_entry> songs;
};

// The key goes down at tick 0 and a velocity of 0, by running status, ends it 10 ticks later; with
// end-of-track at delta 0 the song ends at tick 10.
const char* const smf_song =
    "smf 0 96\ntrack\ndelta 0 90 3C 40\ndelta 10 3C 00\nend-of-track 0\n";
const char* const xmidi_song = "xmi bare\nsong\nnote 0 10 90 3C 40\n";

TEST(SongCarriers, FindsTheFormatOfEachKindOfSongFile) {
  const std::pair<std::string, const char*> cases[] = {
      {smf_song, "Standard MIDI File"},
      {"rmi 0 96\ntrack\ndelta 0 90 3C 40\nend-of-track 0\n", "RIFF MIDI file"},
      {xmidi_song, "XMIDI file"},
      {std::string("pak\nmember INTRO.MID\n") + smf_song,
       "Westwood PAK archive"},
      {"raw 89 00 01 02 03", ""},
  };
  for (const auto& [script, name] : cases) {
    const bytes file = compiled(script);
    const song_format* format = find_song_format("song", file);
    // No format is written as an empty name, so the unknown file fits the same table.
    EXPECT_EQ(format == nullptr ? "" : format->name, std::string_view(name))
        << script;
  }
}

TEST(SongCarriers, ReadsTheSongOfAMidiFile) {
  const bytes file = compiled(smf_song);
  collected_songs sink;
  EXPECT_TRUE(read_file_songs("Theme.mid", file, {}, sink));
  ASSERT_EQ(sink.songs.size(), 1u);
  EXPECT_EQ(sink.songs[0].name, "Theme");
  EXPECT_EQ(sink.songs[0].source, "Theme.mid");
  EXPECT_EQ(sink.songs[0].what, song_entry::outcome::music);
  EXPECT_EQ(sink.songs[0].music.end_tick, 10u);

  const bytes other = compiled("raw 01 02 03 04");
  EXPECT_FALSE(read_file_songs("notes.txt", other, {}, sink));
  EXPECT_EQ(sink.songs.size(), 1u);
}

TEST(SongCarriers, ReadsTheSongsOfAnArchivesMembersNamedAfterThem) {
  const bytes file = compiled(std::string("pak\nmember README.TXT\nraw 41 42\n"
                                          "member INTRO.MID\n") +
                              smf_song);
  collected_songs sink;
  EXPECT_TRUE(read_file_songs("MUSIC.PAK", file, {}, sink));
  ASSERT_EQ(sink.songs.size(), 1u);
  EXPECT_EQ(sink.songs[0].name, "INTRO");
  EXPECT_EQ(sink.songs[0].source, "MUSIC.PAK: INTRO.MID");
  EXPECT_EQ(sink.songs[0].what, song_entry::outcome::music);

  const bytes no_songs = compiled("pak\nmember README.TXT\nraw 41 42 43\n");
  EXPECT_FALSE(read_file_songs("OTHER.PAK", no_songs, {}, sink));
  EXPECT_EQ(sink.songs.size(), 1u);
}

// The folder walk reads a file whole only when its head says it holds the
// game's songs: XMIDI, or an archive's XMIDI member that no loose file of
// the same name stands in for. A Standard MIDI File in a folder is no song
// of the game.
TEST(SongCarriers, AFolderReadsOnlyItsXmidiFilesAndMembersWhole) {
  const bytes song_mid = compiled(smf_song);
  const bytes xmi = compiled(xmidi_song);
  // The 2000 filler bytes behind SONG.MID outweigh the heads that are read twice, so the total
  // stays below the archive's size only if that member is not read whole.
  const bytes pak =
      compiled(std::string("pak\nmember KYRA1A.XMI\n") + xmidi_song +
               "member KYRA2.XMI\n" + xmidi_song + "member SONG.MID\n" +
               smf_song + "chunk XFIH 00*2000\n");
  const auto pak_bytes_read = [&](bool loose_copy) {
    std::map<std::string, bytes> files = {{"SOUND/MUSIC.PAK", pak},
                                          {"SONG.MID", song_mid}};
    // Lower case and outside SOUND/, yet it stands in for the member KYRA1A.XMI: neither case nor
    // folder counts in the match.
    if (loose_copy) files["kyra1a.xmi"] = xmi;
    testing::memory_files folder(files);
    collected_songs sink;
    read_folder_songs(folder, {}, sink);
    EXPECT_LE(folder.bytes_read["SONG.MID"], 16u);
    if (loose_copy) {
      EXPECT_GE(folder.bytes_read["kyra1a.xmi"], xmi.size());
    }
    return folder.bytes_read["SOUND/MUSIC.PAK"];
  };
  const std::size_t alone = pak_bytes_read(false);
  EXPECT_LT(alone, pak.size()) << "the SMF member is not read whole";
  // The member's head and its bytes, which the loose copy spares.
  EXPECT_EQ(alone - pak_bytes_read(true),
            std::min<std::size_t>(xmi.size(), 16) + xmi.size());
}

}  // namespace
}  // namespace velqora
