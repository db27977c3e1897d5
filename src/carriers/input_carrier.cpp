#include "carriers/input_carrier.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <variant>

#include "carriers/cakewalk_work_file.h"
#include "carriers/mt32_driver.h"
#include "carriers/riff_midi.h"
#include "carriers/sci/game_folder.h"
#include "carriers/sierra_patches.h"
#include "carriers/standard_midi_file.h"
#include "carriers/xmidi.h"
#include "dump/message_scan.h"
#include "dump/signatures.h"

namespace velqora {
namespace {

std::string data_sets(std::size_t count) {
  return std::to_string(count) +
         (count == 1 ? " MT-32 data set" : " MT-32 data sets");
}

void refuse(std::string_view line, output_channels& out) {
  out.say(std::string(line) + "\nAborting...\n");
}

// Whether the stream bytes at `at` start a data set that a message_reader
// would yield: the dump header, then three address bytes before any status
// byte and before the end.
bool starts_data_set(byte_span bytes) {
  return bytes.size() >= message_data_offset &&
         starts_with_dump_header(bytes) &&
         ((bytes[5] | bytes[6] | bytes[7]) & 0x80) == 0;
}

// The data sets that a message_reader would yield, without framing them: it
// looks at every F0 of the stream once (no data byte is a status byte).
std::size_t count_data_sets(const carried_input& input, std::size_t& first) {
  std::size_t count = 0;
  const carried_messages& carried = input.carried;
  std::array<std::uint8_t, message_data_offset> across{};
  for (std::size_t r = 0; r < carried.runs().size(); ++r) {
    const byte_span run = carried.run_bytes(input.file, r);
    const std::uint8_t* const base = run.data();
    for (std::size_t at = 0; at < run.size(); ++at) {
      const void* hit =
          std::memchr(base + at, start_of_exclusive, run.size() - at);
      if (hit == nullptr) break;
      at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) -
                                    base);
      const std::size_t stream_offset = carried.runs()[r].stream_offset + at;
      byte_span head = run.subspan(at);
      if (head.size() < message_data_offset) {
        // A message whose header goes on in the next runs.
        head = byte_span(across).first(
            carried.copy(input.file, stream_offset, across));
      }
      if (!starts_data_set(head)) continue;
      if (count++ == 0) first = stream_offset;
    }
  }
  return count;
}

// Counts the MT-32 data sets of a carried stream and finds the first; a
// carrier without any is refused like a file that is no dump. `carrier`
// names it, and `found` leads the line that counts its data sets.
std::optional<carried_input> accept_stream(carried_input input,
                                           std::string_view carrier,
                                           std::string_view found,
                                           output_channels& out) {
  const std::size_t count = count_data_sets(input, input.first_data_set);
  if (count == 0) {
    refuse("No MT-32 data set found in this " + std::string(carrier) + ".",
           out);
    return std::nullopt;
  }
  input.title_head_size =
      input.carried.copy(input.file, input.first_data_set, input.title_head);
  out.say(std::string(found) + data_sets(count) + " found!\n");
  return input;
}

std::optional<carried_input> accept_stream(carried_input input,
                                           std::string_view carrier,
                                           output_channels& out) {
  return accept_stream(std::move(input), carrier,
                       std::string(carrier) + " with ", out);
}

void warn_damage(const carried_messages& carried, std::string_view what,
                 output_channels& out) {
  if (const auto& damage = carried.damage) {
    out.warn("warning: " + std::string(what) + " is damaged at offset " +
             hex_offset(damage->offset) + ": " + damage->fault + "\n");
  }
}

// The engine reads a game's patch 1 up to its last part, whatever follows;
// bytes past it are named, since they may be the rest of a damaged part.
void warn_passed_over(std::size_t bytes, std::string_view what,
                      output_channels& out) {
  if (bytes == 0) return;
  out.warn("warning: " + std::string(what) + " has " + std::to_string(bytes) +
           (bytes == 1 ? " byte after its last part; it was passed over\n"
                       : " bytes after its last part; they were passed "
                         "over\n"));
}

carrier_format::result as_reading(
    std::variant<carried_messages, carrier_refusal> reading) {
  if (auto* refusal = std::get_if<carrier_refusal>(&reading)) {
    return std::move(*refusal);
  }
  return carrier_reading{std::move(std::get<carried_messages>(reading)), {}};
}

// The carriers told apart by their first bytes, in the order they are
// tried; a Sierra patch resource is told by its whole layout, after them.
constexpr carrier_format carrier_formats[] = {
    {carried_input::kind::standard_midi_file, "Standard MIDI File",
     is_standard_midi_file,
     [](byte_span file) { return as_reading(read_standard_midi_file(file)); }},
    {carried_input::kind::riff_midi, "RIFF MIDI file", is_riff_midi,
     [](byte_span file) { return as_reading(read_riff_midi(file)); }},
    {carried_input::kind::xmidi, "XMIDI file", is_xmidi,
     [](byte_span file) { return as_reading(read_xmidi(file)); }},
    {carried_input::kind::cakewalk_work_file, "Cakewalk work file",
     is_cakewalk_work_file,
     [](byte_span file) -> carrier_format::result {
       auto reading = read_cakewalk_work_file(file);
       if (auto* refusal = std::get_if<carrier_refusal>(&reading)) {
         return std::move(*refusal);
       }
       auto& banks = std::get<work_file_banks>(reading);
       return carrier_reading{std::move(banks.carried),
                              std::move(banks.first_bank_name)};
     }},
};

}  // namespace

const carrier_format sierra_resource_format = {
    carried_input::kind::sierra_resource, "Sierra patch resource",
    is_sierra_patch_resource, [](byte_span file) -> carrier_format::result {
      return carrier_reading{sierra_patch_messages(file), {}};
    }};

const carrier_format* find_carrier(byte_span head) {
  for (const carrier_format& format : carrier_formats) {
    if (format.recognises(head)) return &format;
  }
  return nullptr;
}

std::optional<carried_input> recognise_input(byte_span file,
                                             output_channels& out) {
  carried_input input;
  input.file = file;
  const carrier_format* format =
      starts_with_dump_header(file) ? nullptr : find_carrier(file);
  if (format == nullptr && !starts_with_dump_header(file) &&
      is_sierra_patch_resource(file)) {
    format = &sierra_resource_format;
  }
  if (format != nullptr) {
    input.carrier = format->carrier;
    auto reading = format->read(file);
    if (const auto* refusal = std::get_if<carrier_refusal>(&reading)) {
      refuse("Not a readable " + std::string(format->name) + ": " +
                 refusal->reason + ".",
             out);
      return std::nullopt;
    }
    auto& read = std::get<carrier_reading>(reading);
    input.carried = std::move(read.carried);
    input.bank_name = std::move(read.bank_name);
    warn_damage(input.carried, "the " + std::string(format->name), out);
    return accept_stream(std::move(input), format->name, out);
  }
  // Everything else is read as a raw dump, refused as today when it does
  // not begin with an MT-32 data set.
  if (!is_mt32_dump(file, out)) return std::nullopt;
  input.file = file;
  input.carried.add_file_bytes(0, file.size());
  input.title_head_size = input.carried.copy(file, 0, input.title_head);
  return input;
}

std::optional<carried_input> recognise_game_folder(game_files& files,
                                                   output_channels& out) {
  auto found = find_game_setup(files);
  if (std::holds_alternative<no_game_setup>(found)) {
    refuse(
        "No MT-32 set-up found in this folder: no patch.001 or 1.pat, no "
        "patch 1 in a resource map, and no MT32.DRV.",
        out);
    return std::nullopt;
  }
  if (const auto* refusal = std::get_if<carrier_refusal>(&found)) {
    refuse("Not a readable Sierra game folder: " + refusal->reason + ".", out);
    return std::nullopt;
  }
  const game_setup& setup = std::get<game_setup>(found);
  carried_input input;
  input.carrier = carried_input::kind::sierra_game_folder;
  std::size_t passed_over = 0;
  if (setup.what == game_setup::kind::driver) {
    input.carried = mt32_driver_messages(setup.bytes);
  } else {
    patch_data_reading reading = read_patch_data(setup.bytes, setup.base);
    input.carried = std::move(reading.carried);
    passed_over = reading.passed_over;
  }
  // The stream is all made bytes: the patch's data may have been unpacked.
  if (input.carried.empty() && input.carried.damage) {
    // A patch or driver the game's driver could not read either.
    refuse("Not a readable Sierra game folder: " + setup.where + ": " +
               input.carried.damage->fault + ".",
           out);
    return std::nullopt;
  }
  warn_damage(input.carried, setup.where, out);
  warn_passed_over(passed_over, setup.where, out);
  return accept_stream(std::move(input), "Sierra game folder",
                       "Sierra game folder: " + setup.where + ", ", out);
}

void file_offset_channels::warn(std::string_view text) {
  const std::size_t at = text.find(first_offset_marker);
  if (at == std::string_view::npos) {
    out_.warn(text);
    return;
  }
  const std::size_t before_digits = at + first_offset_marker.size();
  const std::size_t digits = before_digits + 2;  // past "0x"
  const std::size_t end = text.find(')', digits);
  const std::uint64_t stream_offset = std::strtoull(
      std::string(text.substr(digits, end - digits)).c_str(), nullptr, 16);
  std::string restated(text.substr(0, before_digits));
  restated += hex_offset(carried_.file_offset(stream_offset));
  restated += text.substr(end);
  out_.warn(restated);
}

}  // namespace velqora
