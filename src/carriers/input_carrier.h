#ifndef VELQORA_CARRIERS_INPUT_CARRIER_H_
#define VELQORA_CARRIERS_INPUT_CARRIER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "carriers/carried_messages.h"
#include "carriers/sci/game_files.h"
#include "dump/byte_source.h"
#include "dump/output_channels.h"
#include "dump/timbre_name.h"

namespace velqora {

// The MT-32 set-up an input file holds, told apart by content, never by
// name: a raw dump (.syx) read byte for byte; a Standard MIDI File ("MThd");
// a Sierra patch resource (by its exact layout).
struct carried_input {
  enum class kind {
    raw_dump,
    standard_midi_file,
    sierra_resource,
    sierra_game_folder,
    xmidi,
    riff_midi,
    cakewalk_work_file,
  };

  kind carrier = kind::raw_dump;
  // The input file, which the stream's runs refer to.
  byte_span file;
  // The messages a raw dump would hold: for a raw dump, the file itself.
  carried_messages carried;
  // Where the first MT-32 data set starts in the stream: the title is the
  // display text only when that message writes the display.
  std::size_t first_data_set = 0;
  // The stream's bytes from the first data set on, as far as a title can
  // reach.
  std::array<std::uint8_t, head_first_source::head_size> title_head{};
  std::size_t title_head_size = 0;
  // A name the carrier gives the set-up (a Cakewalk SysEx bank's), which
  // titles it when the first data set does not write the display.
  std::string bank_name;

  // Where the title is read.
  byte_span title_bytes() const {
    return byte_span(title_head).first(title_head_size);
  }
  // The stream, read as a dump.
  carried_source messages() const { return carried_source(file, carried); }
};

// What a carrier's reader makes of a file.
struct carrier_reading {
  carried_messages carried;
  std::string bank_name;
};

// A kind of file that carries MT-32 data sets: the name the console and
// the log give it, how it is recognised, and its reader.
struct carrier_format {
  using result = std::variant<carrier_reading, carrier_refusal>;

  carried_input::kind carrier;
  std::string_view name;  // "Standard MIDI File"
  bool (*recognises)(byte_span file);
  result (*read)(byte_span file);
};

// The carrier whose first bytes `head` starts with (the first 12 bytes of
// a file tell them all); null for a raw dump, a Sierra patch resource (told
// by its whole layout) or a file of no kind the program knows.
const carrier_format* find_carrier(byte_span head);

extern const carrier_format sierra_resource_format;

// Recognises the carrier and says so on the console and in the log: "MT-32
// sysex header found!" for a raw dump, a line naming the carrier and the
// data sets it holds otherwise. Nothing when the file holds no MT-32 set-up
// or cannot be read as its carrier; the reason has been given on the console
// and in the log. Damage a carrier read past goes to the diagnostics channel.
//
// The result refers to `file`, which must outlive it.
std::optional<carried_input> recognise_input(byte_span file,
                                             output_channels& out);

// The same, with the line that counts the data sets led by `found_prefix`
// ("Game folder: INTRO.XMI, "), which also makes a raw dump a carrier named
// "SysEx dump" whose data sets are counted alike.
std::optional<carried_input> recognise_input(byte_span file,
                                             output_channels& out,
                                             std::string_view found_prefix);

// What a file carries, read without a word: its carrier's name ("XMIDI
// file", "SysEx dump" for a raw dump) and its MT-32 data sets. Nothing when
// no carrier takes the file or its carrier refuses it.
struct carried_count {
  std::string_view carrier;
  std::size_t data_sets = 0;
};
std::optional<carried_count> count_carried_data_sets(byte_span file);

// The MT-32 set-up of a Sierra game's folder (see find_game_setup), said
// on the console and in the log as "Sierra game folder: <where it was
// found>, <n> MT-32 data sets found!". Nothing when the folder holds none or
// it cannot be read; the reason has been given, as for a file. Patch 1 is
// read as the engine reads it, up to its last part: bytes after that are
// passed over with a warning on the diagnostics channel.
std::optional<carried_input> recognise_game_folder(game_files& files,
                                                   output_channels& out);

// True when `file` begins with a readable PAK archive index.
bool is_pak_archive(byte_span file);

// The MT-32 set-up in the members of the PAK archive `file`, found as in a
// folder (see recognise_folder) and said as "Westwood PAK archive: <member>,
// <carrier> with <n> MT-32 data sets found!"; the member is copied into
// `storage`. A damaged index is refused ("Not a readable PAK archive: ...").
std::optional<carried_input> recognise_pak_archive(
    byte_span file, output_channels& out, std::vector<std::uint8_t>& storage);

// The MT-32 set-up of any folder: a Sierra game's as recognise_game_folder
// finds it, when the folder has a patch file, a resource map or MT32.DRV;
// else the one file (or PAK archive member) of the folder and its
// sub-folders that carries MT-32 data sets (see survey_folder), read into
// `storage` and said as "Game folder: <where>, <carrier> with <n> MT-32
// data sets found!". Several such files, or none, are refused: the files
// are listed, or what was looked through is said.
//
// `kind` names what is searched in the refusals ("folder"), and `lead` the
// console line of the one found ("Game folder: ").
std::optional<carried_input> recognise_folder(
    game_files& files, output_channels& out, std::vector<std::uint8_t>& storage,
    std::string_view kind = "folder", std::string_view lead = "Game folder: ");

// The diagnostics of a reading of a carried stream name offsets of the
// stream; this channel restates each "(first at offset 0x..)" as the offset
// in the carrier's file, where the user can look it up.
class file_offset_channels final : public output_channels {
 public:
  file_offset_channels(const carried_messages& carried, output_channels& out)
      : carried_(carried), out_(out) {}

  void print(std::string_view text) override { out_.print(text); }
  void log(std::string_view text) override { out_.log(text); }
  void warn(std::string_view text) override;

 private:
  const carried_messages& carried_;
  output_channels& out_;
};

}  // namespace velqora

#endif  // VELQORA_CARRIERS_INPUT_CARRIER_H_
