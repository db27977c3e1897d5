#ifndef VELQORA_WEB_WEB_SONGS_H_
#define VELQORA_WEB_WEB_SONGS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"
#include "carriers/sci/game_files.h"
#include "carriers/song_carriers.h"
#include "dump/timbre_name.h"
#include "songs/listed_song.h"
#include "songs/song.h"

namespace velqora::web {

// Where the songs of the page's input come from, as `velqora --songs` reads
// them: the chosen file's bytes and name, or the chosen folder as the page
// has read it so far.
struct song_source {
  std::string_view file_name;
  byte_span file;
  game_files* folder = nullptr;
  song_context context;
};

// Hands every song of the input to `sink`, in the command line's order.
void read_songs(const song_source& source, song_sink& sink);

// The list: each song read once, only what the list says of it kept; empty
// when every song is silent (clear_if_all_silent), as --songs judges.
std::vector<listed_song> list_songs(const song_source& source);

// {"status": "listed", "songs": [...]}: see velqora_web_songs.
std::string songs_json(const std::vector<listed_song>& songs);

// Song `index` (in the list's order) whole, or nothing when it has no
// music; the other songs are read past, not kept.
std::optional<song_entry> pick_song(const song_source& source,
                                    std::size_t index);

// {"status": "written", "file", "end_ms", "parts", "rhythm", "events"}:
// see velqora_web_song_events.
std::string song_events_json(const bank& names, std::string_view file,
                             const song& music);

// Every written song's .mid, as --songs writes it, in one .zip, named as
// `songs` lists them.
std::string songs_zip(const bank& names, const song_source& source,
                      const std::vector<listed_song>& songs);

}  // namespace velqora::web

#endif  // VELQORA_WEB_WEB_SONGS_H_
