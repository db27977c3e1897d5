#ifndef VELQORA_CARRIERS_FOLDER_SEARCH_H_
#define VELQORA_CARRIERS_FOLDER_SEARCH_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "carriers/sci/game_files.h"
#include "dump/output_channels.h"
#include "dump/timbre_name.h"

namespace velqora {

// Songs and other containers are read whole: MT-32 songs are kilobytes, so
// a larger file is no song worth the memory. A raw dump in a folder is read
// whole too, within the same bound.
inline constexpr std::size_t largest_song = std::size_t{64} << 20;

// A file of a folder, or a member of a PAK archive in it, that holds MT-32
// data sets.
struct setup_candidate {
  // How the user finds it: its path in the folder ("SOUND/INTRO.XMI"), or
  // the archive's and the member's name ("AUDIO.PAK: HOF_SYX.XMI").
  std::string where;
  // The folder's file that holds its bytes, and where they lie in it.
  std::string file;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::string_view carrier;  // "XMIDI file", "SysEx dump"
  std::size_t data_sets = 0;
};

// What a look through a folder found.
struct folder_survey {
  std::vector<setup_candidate> candidates;
  std::size_t files = 0;
  std::size_t archives = 0;  // readable PAK archives
  std::size_t members = 0;   // their members
  // XMIDI songs without a data set that point at timbres (TIMB chunks):
  // a game's songs, not its set-up.
  std::size_t timbre_songs = 0;
};

// Looks at every file of `files` (names() with sub-folders, two levels
// deep) and at every member of the Westwood PAK archives among them for
// the carriers of an MT-32 set-up: a SysEx dump, a Standard MIDI File, RIFF
// MIDI, XMIDI, a Cakewalk work file or a Sierra patch resource. A file is
// known by its first bytes (a Sierra patch by a byte of its layout and its
// size), and read whole only when it is a carrier, to count its data sets;
// of an archive only the index and the heads of its members are read, and
// the members that are carriers. A file that cannot be read, or a carrier
// that refuses it, is no candidate. A damaged archive (a file named .PAK, or
// one that looks like an archive) is passed over with a warning on `out`'s
// diagnostics channel.
folder_survey survey_folder(game_files& files, output_channels& out);

// One file in memory, named `name`, as a folder holding only it: a PAK
// archive given as the input is surveyed as a folder of one archive.
class single_file final : public game_files {
 public:
  single_file(std::string name, byte_span bytes)
      : names_{std::move(name)}, bytes_(bytes) {}

  const std::vector<std::string>& names() const override { return names_; }
  std::optional<std::uint64_t> size(std::string_view name) override;
  std::optional<std::size_t> read(std::string_view name, std::uint64_t offset,
                                  std::span<std::uint8_t> into) override;

 private:
  std::vector<std::string> names_;
  byte_span bytes_;
};

}  // namespace velqora

#endif  // VELQORA_CARRIERS_FOLDER_SEARCH_H_
