#ifndef VELQORA_WEB_WEB_SONGS_H_
#define VELQORA_WEB_WEB_SONGS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"
#include "carriers/sci/game_files.h"
#include "carriers/song_carriers.h"
#include "dump/timbre_name.h"
#include "songs/song.h"

namespace velqora::web {

// Where the songs of the page's input come from: the chosen file's bytes,
// or the chosen folder as the page has read it so far.
struct song_source {
  std::string_view file_name;
  byte_span file;
  game_files* folder = nullptr;
  song_context context;
};

// Hands every song of the input to `sink`, in the command line's order.
void read_songs(const song_source& source, song_sink& sink);

// What the page's list says of one song.
struct song_row {
  std::string name;  // the song's own: "sound 001"
  std::string file;  // as --songs names it: "sound 001.mid"
  std::string source;
  song_entry::outcome what = song_entry::outcome::music;
  std::string reason;
  // Whether --songs writes it: music whose file name no earlier written
  // song has.
  bool written = false;
  std::uint64_t length_ms = 0;
  std::vector<unsigned> channels;
  std::vector<unsigned> programs;
};

// The list: each song read once, only its row kept.
std::vector<song_row> list_songs(const song_source& source);

// {"status": "listed", "songs": [row, ...]}, each row {"file", "source",
// "outcome" ("music", "no_music", "digital", "damaged"), "reason",
// "written", "note", "length_ms", "length", "channels", "programs"}.
std::string songs_json(const std::vector<song_row>& rows);

// The music of song `index` (in the list's order), or nothing; the other
// songs are read past, not kept.
std::optional<song> pick_song(const song_source& source, std::size_t index);

// The song's .mid as `velqora --songs` writes it.
std::string song_midi(const bank& names, const song_row& row,
                      const song& music);

// {"status": "written", "file", "end_ms", "parts": [channel or null, x8],
// "rhythm": channel or null, "events": [[ms, byte, ...], ...]}: every
// channel message and SysEx message at its time from the song's start
// through the song's tempo map, in milliseconds to the microsecond; markers
// and tempo events left out.
std::string song_events_json(const bank& names, std::string_view file,
                             const song& music);

// Every written song's .mid in one archive, as named in `rows`.
std::string songs_zip(const bank& names, const song_source& source,
                      const std::vector<song_row>& rows);

}  // namespace velqora::web

#endif  // VELQORA_WEB_WEB_SONGS_H_
