#ifndef VELQORA_SONGS_LISTED_SONG_H_
#define VELQORA_SONGS_LISTED_SONG_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "songs/song.h"

namespace velqora {

// What a list says of one song of the input, without its music: the front
// ends fill the bank's `songs` with these (list_songs) and the writers only
// format them.
struct listed_song {
  // The file --songs writes for it: "sound 001.mid".
  std::string file;
  // Where it came from: "sound 1 in RESOURCE.001 (LZW)".
  std::string source;
  song_entry::outcome what = song_entry::outcome::music;
  // For a damaged song, why: lower case, no final period.
  std::string reason;
  // True for music whose file name, in any case, an earlier song of the
  // input that is written already has: it is not written.
  bool name_taken = false;
  // For music: its length played once, the MIDI channels (1 to 16) it sends
  // on and the programs (1 to 128) it selects, in the order first selected.
  std::uint64_t length_ms = 0;
  std::vector<unsigned> channels;
  std::vector<unsigned> programs;

  // Whether --songs writes a file for it.
  bool written() const {
    return what == song_entry::outcome::music && !name_taken;
  }
};

// The file name of a song called `name`, ".mid" after it: the characters
// that a folder's name or a file system refuses ("/", "\", ":", "*", "?",
// quotes, "<", ">", "|", control characters) made "_", and a name that is
// empty, or all dots, made "song" followed by it.
std::string song_file_name(std::string_view name);

// Collects the songs a reader sends as listed_songs, in the order read,
// marking each whose file name an earlier written one has. --songs, --list,
// the JSON file and the page all name and judge the songs so.
class song_lister final : public song_sink {
 public:
  void take(song_entry&& entry) override { list(entry); }
  // The same for a song its caller keeps: what the list says of it.
  const listed_song& list(const song_entry& entry);

  std::vector<listed_song>& songs() { return songs_; }

 private:
  std::vector<listed_song> songs_;
};

// An input whose songs all have no music (a set-up file's own sequence of
// SysEx alone, a file of empty placeholders) has no songs to list or
// write: their list is emptied. Any song with music, a digital sound or a
// damaged song keeps them all.
void clear_if_all_silent(std::vector<listed_song>& songs);

// Whether two file names are the same in any case (ASCII letters): the
// names of one folder on a file system that ignores case.
bool same_file_name(std::string_view a, std::string_view b);

// The words a list or the console gives for a song that is not written:
// "a digital sound", "nothing for the MT-32", "damaged: <reason>",
// "an earlier song has this name"; empty for one that is written.
std::string unwritten_reason(const listed_song& song);

}  // namespace velqora

#endif  // VELQORA_SONGS_LISTED_SONG_H_
