#ifndef VELQORA_CLI_SONG_INPUT_H_
#define VELQORA_CLI_SONG_INPUT_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "carriers/song_carriers.h"
#include "cli/folder_files.h"
#include "cli/mapped_file.h"
#include "songs/listed_song.h"
#include "songs/song.h"

namespace velqora {

// The songs of the input that the first argument names, found as a
// conversion finds its set-up: a game's folder (read_input_bank's rule), or
// a file, ".SYX" added as load_dump adds it. A file is read once and kept
// (mapped where the system can), so that its songs can be read twice; a
// folder's songs are read from its files each time.
class song_input {
 public:
  // Nothing when the input cannot be read for songs: not there, not a
  // regular file (a pipe is read once, by the set-up's reading), larger than
  // any song file (largest_song), or a folder that cannot be listed. Says
  // nothing: the set-up's reading has reported the input.
  static std::optional<song_input> open(std::string_view first_argument);

  // Hands every song of the input to `sink`, in the input's order; false
  // when the input holds no kind of song at all.
  bool read(song_sink& sink);

  bool is_folder() const { return folder_ != nullptr; }

 private:
  song_input() = default;

  // The file's name without its folders: songs are named after it.
  std::string file_name_;
  std::optional<mapped_file> mapped_;
  std::vector<std::uint8_t> bytes_;
  std::unique_ptr<folder_files> folder_;
  song_context context_;
};

// The songs of the input as a list, for the listing and the JSON file:
// empty when it holds none (clear_if_all_silent) or cannot be read for
// songs.
std::vector<listed_song> list_input_songs(std::string_view first_argument);

}  // namespace velqora

#endif  // VELQORA_CLI_SONG_INPUT_H_
