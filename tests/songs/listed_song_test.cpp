/*
 * Checks the rules for listing songs: which file name a song gets, which of several songs with one
 * name is written, and when a whole list is emptied. The three tests are independent. The lister
 * test feeds entries in a fixed order, because an earlier song decides whether a later one may
 * keep its name.
 */
#include "songs/listed_song.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace velqora {
namespace {

using outcome = song_entry::outcome;

// The extension is added even when the name already ends in .mid. Each refused character or
// control byte becomes one underscore, UTF-8 bytes pass unchanged, and an empty name falls back to
// song.
TEST(SongFileName, TheNameWithMidAfterItAndNoCharacterAFolderRefuses) {
  const std::pair<std::string, std::string> cases[] = {
      {"sound 001", "sound 001.mid"},
      {"KYRA1A 02", "KYRA1A 02.mid"},
      {"song.mid", "song.mid.mid"},
      {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j.mid"},
      {"tab\there\x01", "tab_here_.mid"},
      {"Caf\xc3\xa9", "Caf\xc3\xa9.mid"},
      {"", "song.mid"},
      {"..", "song...mid"},
  };
  for (const auto& [name, file] : cases) {
    EXPECT_EQ(song_file_name(name), file) << name;
  }
}

// Only a damaged entry carries a reason, which unwritten_reason is later expected to append after
// "damaged: ".
song_entry entry(std::string name, std::string source, outcome what) {
  song_entry e;
  e.name = std::move(name);
  e.source = std::move(source);
  e.what = what;
  if (what == outcome::damaged) e.reason = "its events run past the end";
  return e;
}

TEST(SongLister, TheLaterOfTwoWrittenSongsOfOneNameInAnyCaseIsNotWritten) {
  song_lister lister;
  lister.take(entry("sound 001", "sound 1 in RESOURCE.001", outcome::digital));
  lister.take(entry("SOUND 001", "SOUND/A.XMI, song 0", outcome::music));
  lister.take(entry("Sound 001", "MUSIC/A.XMI, song 0", outcome::music));
  lister.take(entry("sound 002", "sound 2 in RESOURCE.001", outcome::damaged));
  const auto& songs = lister.songs();
  // Songs that are not written stay in the list, in the order taken. The assertion stops the test
  // before the indexing below could run past the end.
  ASSERT_EQ(songs.size(), 4u);
  EXPECT_EQ(songs[0].file, "sound 001.mid");
  // A digital sound has no file, so the music of its name is written.
  EXPECT_FALSE(songs[1].name_taken);
  EXPECT_TRUE(songs[1].written());
  EXPECT_TRUE(songs[2].name_taken);
  EXPECT_FALSE(songs[2].written());
  EXPECT_EQ(songs[3].reason, "its events run past the end");

  EXPECT_EQ(unwritten_reason(songs[0]), "a digital sound");
  EXPECT_EQ(unwritten_reason(songs[1]), "");
  EXPECT_EQ(unwritten_reason(songs[2]), "an earlier song has this name");
  EXPECT_EQ(unwritten_reason(songs[3]), "damaged: its events run past the end");
}

// One song with any other outcome, even damaged or digital, keeps the whole list, including its
// songs without music.
TEST(ClearIfAllSilent, AnInputWhoseSongsAllHaveNoMusicHasNone) {
  const std::vector<outcome> kept_by[] = {
      {outcome::no_music, outcome::music},
      {outcome::digital, outcome::no_music},
      {outcome::damaged},
  };
  for (const auto& outcomes : kept_by) {
    std::vector<listed_song> songs(outcomes.size());
    for (std::size_t k = 0; k < outcomes.size(); ++k) {
      songs[k].what = outcomes[k];
    }
    clear_if_all_silent(songs);
    EXPECT_EQ(songs.size(), outcomes.size());
  }
  std::vector<listed_song> silent(2);
  for (auto& song : silent) song.what = outcome::no_music;
  clear_if_all_silent(silent);
  EXPECT_TRUE(silent.empty());
}

}  // namespace
}  // namespace velqora
