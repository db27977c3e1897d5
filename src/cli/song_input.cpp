/*
 * Opens an input for its songs and hands them to a sink, from a game's folder or from a single
 * file. Opening leaves one of two states: a folder listing with its reverb table, or a file's name
 * and bytes. Reading tells them apart by whether folder_ is set. Listing runs both steps with a
 * song_lister as the sink.
 */
#include "cli/song_input.h"

#include <filesystem>
#include <system_error>
#include <variant>

#include "carriers/folder_search.h"
#include "carriers/sci/game_folder.h"
#include "carriers/sci/sound_resource.h"
#include "cli/file_names.h"
#include "cli/load_dump.h"
#include "cli/read_input.h"
#include "songs/listed_song.h"

namespace velqora {
namespace {

bool is_regular_file(const std::string& path) {
  // With an error_code the test does not throw: a path that cannot be examined counts as no
  // regular file.
  std::error_code error;
  return std::filesystem::is_regular_file(native_path(path), error);
}

// The reverb table of a Sierra game's patch 1, which its songs' reverb
// controller selects from; nothing for any other folder.
std::optional<sci_reverb_table> game_reverb(game_files& files) {
  const auto found = find_game_setup(files);
  const auto* setup = std::get_if<game_setup>(&found);
  if (setup == nullptr || setup->what != game_setup::kind::patch_data) {
    return std::nullopt;
  }
  return patch_reverb_table(setup->bytes);
}

}  // namespace

std::optional<song_input> song_input::open(std::string_view first_argument) {
  song_input input;
  if (names_game_folder(first_argument)) {
    input.folder_ = std::make_unique<folder_files>(std::string(first_argument));
    if (!input.folder_->listed()) return std::nullopt;
    input.context_.sci_reverb = game_reverb(*input.folder_);
    return input;
  }
  std::string path(first_argument);
  // "SONG" becomes "SONG.SYX" only when no regular file "SONG" exists; "a.b/SONG" stays as typed,
  // since a dot in a folder's name counts too.
  if (!is_regular_file(path) && path.find('.') == std::string::npos) {
    path += ".SYX";
  }
  if (!is_regular_file(path)) return std::nullopt;
  file_handle handle = open_for_reading(path);
  if (!handle) return std::nullopt;
  file_source file(std::move(handle), path);
  if (!file.regular() || file.expected_size() > largest_song) {
    return std::nullopt;
  }
  input.mapped_ = mapped_file::map(file.handle(), file.expected_size());
  bool too_large = false;
  if (!input.mapped_ &&
      !read_whole(file, largest_song, input.bytes_, too_large)) {
    return std::nullopt;
  }
  input.file_name_ = path_text(native_path(path).filename());
  return input;
}

bool song_input::read(song_sink& sink) {
  if (folder_) {
    read_folder_songs(*folder_, context_, sink);
    // True even if the folder gave the sink no song; only a file can yield false.
    return true;
  }
  // bytes_ is filled only when mapping failed, so the mapping must be preferred.
  return read_file_songs(file_name_,
                         mapped_ ? mapped_->bytes() : byte_span(bytes_),
                         context_, sink);
}

std::vector<listed_song> list_input_songs(std::string_view first_argument) {
  auto input = song_input::open(first_argument);
  if (!input) return {};
  song_lister lister;
  input->read(lister);
  clear_if_all_silent(lister.songs());
  return std::move(lister.songs());
}

}  // namespace velqora
