/*
 * Works out what kind of input it was given, has the matching reader turn it into a message
 * stream, and reports the outcome on the output channels. A file goes through `recognise_input`,
 * which tries the dump header, then the carrier table, then the Sierra layout. A folder is first
 * searched for a Sierra game set-up; failing that, it is surveyed like a PAK archive, and a single
 * candidate's bytes go back to `recognise_input`. Streams from carriers pass `accept_stream`,
 * which refuses one without data sets. An accepted input refers to the file's bytes without
 * copying them, so they must outlive it.
 */
#include "carriers/input_carrier.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <variant>

#include "carriers/cakewalk_work_file.h"
#include "carriers/folder_search.h"
#include "carriers/mt32_driver.h"
#include "carriers/riff_midi.h"
#include "carriers/sci/game_folder.h"
#include "carriers/sierra_patches.h"
#include "carriers/standard_midi_file.h"
#include "carriers/westwood_pak.h"
#include "carriers/xmidi.h"
#include "dump/message_scan.h"
#include "dump/signatures.h"

namespace velqora {
namespace {

std::string data_sets(std::size_t count) {
  return std::to_string(count) +
         (count == 1 ? " MT-32 data set" : " MT-32 data sets");
}

// Only prints the refusal. Nothing is thrown, so the calling path must still return an empty
// optional itself.
void refuse(std::string_view line, output_channels& out) {
  out.say(std::string(line) + "\nAborting...\n");
}

// Whether the stream bytes at `at` start a data set that a message_reader
// would yield: the dump header, then three address bytes before any status
// byte and before the end.
bool starts_data_set(byte_span bytes) {
  // The size is tested first because bytes 5 to 7 are read below. ORing the address bytes tests
  // their top bits at once: 05 00 90 gives 95, whose top bit is set, so that is no data set.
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
      // Jumps straight to the next F0. The loop's own step then moves past it, so a rejected one
      // is not found again.
      const void* hit =
          std::memchr(base + at, start_of_exclusive, run.size() - at);
      if (hit == nullptr) break;
      at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) -
                                    base);
      const std::size_t stream_offset = carried.runs()[r].stream_offset + at;
      byte_span head = run.subspan(at);
      // An F0 three bytes before the end of a run has only those three here, so the header is
      // gathered from the stream instead. If the stream ends first, the head stays short and is
      // rejected below.
      if (head.size() < message_data_offset) {
        // A message whose header goes on in the next runs.
        head = byte_span(across).first(
            carried.copy(input.file, stream_offset, across));
      }
      if (!starts_data_set(head)) continue;
      // `first` is written for the first data set only, and left as it was when there is none.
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
  // The title head starts at the first data set, not at the start of the stream, which may hold
  // other messages. That is why counting comes first. The size kept is what was really copied,
  // which is less than the full head near the end of the stream.
  input.title_head_size =
      input.carried.copy(input.file, input.first_data_set, input.title_head);
  out.say(std::string(found) + data_sets(count) + " found!\n");
  return input;
}

// Damage is only warned about here, so the messages that could be read still go on to be counted.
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

// Fits the readers that give no bank name to the table's common result type, with the name left
// empty.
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
       // This reader also yields a bank name, so its result is unpacked here instead of through
       // `as_reading`, which would leave the name empty.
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

// Kept out of the table because its test needs the whole file, while `find_carrier` may be given
// only a head. Callers holding the whole file try it themselves after the table. Its reader gives
// no refusal, so the test must come first.
const carrier_format sierra_resource_format = {
    carried_input::kind::sierra_resource, "Sierra patch resource",
    is_sierra_patch_resource, [](byte_span file) -> carrier_format::result {
      return carrier_reading{sierra_patch_messages(file), {}};
    }};

// The first match in table order wins. Null means only that no table entry knows these first
// bytes; the file may still be a raw dump or a Sierra patch resource.
const carrier_format* find_carrier(byte_span head) {
  for (const carrier_format& format : carrier_formats) {
    if (format.recognises(head)) return &format;
  }
  return nullptr;
}

std::optional<carried_input> recognise_input(byte_span file,
                                             output_channels& out) {
  // The empty prefix also sends a raw dump to `is_mt32_dump` instead of the prefixed report.
  return recognise_input(file, out, "");
}

// Chooses a reader as `recognise_input` does, but prints nothing, so a survey can try many files.
// An empty result means no carrier was known or its reader refused; a count of 0 means the file
// was read and holds no data set. The survey needs that difference to tell XMIDI songs that only
// point at timbres.
std::optional<carried_count> count_carried_data_sets(byte_span file) {
  carried_input input;
  input.file = file;
  std::string_view name = "SysEx dump";
  if (!starts_with_dump_header(file)) {
    const carrier_format* format = find_carrier(file);
    if (format == nullptr && is_sierra_patch_resource(file)) {
      format = &sierra_resource_format;
    }
    if (format == nullptr) return std::nullopt;
    auto reading = format->read(file);
    auto* read = std::get_if<carrier_reading>(&reading);
    if (read == nullptr) return std::nullopt;
    input.carried = std::move(read->carried);
    name = format->name;
  } else {
    input.carried.add_file_bytes(0, file.size());
  }
  std::size_t first = 0;
  return carried_count{name, count_data_sets(input, first)};
}

std::optional<carried_input> recognise_input(byte_span file,
                                             output_channels& out,
                                             std::string_view found_prefix) {
  carried_input input;
  input.file = file;
  // The dump header goes first, so a file that begins with it is not offered to the table. The
  // Sierra test over the whole file runs only when both have failed.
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
    // Warned before counting, so the damage is still reported when the stream is then refused for
    // having no data set.
    warn_damage(input.carried, "the " + std::string(format->name), out);
    return accept_stream(
        std::move(input), format->name,
        std::string(found_prefix) + std::string(format->name) + " with ", out);
  }
  // A prefix, as `recognise_folder` passes, names where the dump was found, so the report has to
  // carry it. A dump without one falls through to `is_mt32_dump`.
  if (!found_prefix.empty() && starts_with_dump_header(file)) {
    input.carried.add_file_bytes(0, file.size());
    return accept_stream(std::move(input), "SysEx dump",
                         std::string(found_prefix) + "SysEx dump with ", out);
  }
  // Everything else is read as a raw dump, refused as today when it does
  // not begin with an MT-32 data set.
  if (!is_mt32_dump(file, out)) return std::nullopt;
  input.file = file;
  input.carried.add_file_bytes(0, file.size());
  // Such a dump begins with its first data set, so its title head is taken from stream byte 0
  // without a search.
  input.title_head_size = input.carried.copy(file, 0, input.title_head);
  return input;
}

namespace {

std::optional<carried_input> accept_game_setup(
    const std::variant<game_setup, carrier_refusal, no_game_setup>& found,
    output_channels& out) {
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
  // Only the patch reader reports bytes after the last part. For a driver this stays 0, and
  // `warn_passed_over` then prints nothing.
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

}  // namespace

// Looks for the game's own set-up only and does not survey the other files, unlike
// `recognise_folder`.
std::optional<carried_input> recognise_game_folder(game_files& files,
                                                   output_channels& out) {
  return accept_game_setup(find_game_setup(files), out);
}

namespace {

// Both forms are whole phrases, so a verb can agree with the count too: 1 gives "1 XMIDI song only
// points", 3 gives "3 XMIDI songs only point".
std::string counted(std::size_t count, std::string_view one,
                    std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// What a survey that found nothing looked through.
void refuse_empty_survey(const folder_survey& survey, std::string_view kind,
                         output_channels& out) {
  std::string line =
      "No MT-32 set-up found in this " + std::string(kind) + ": ";
  if (kind == "folder") {
    line +=
        "no patch.001 or 1.pat, no patch 1 in a resource map, and no "
        "MT32.DRV";
    // A folder in which no file was counted gets only the clause above. Archive members are
    // mentioned only when a readable archive was found.
    if (survey.files > 0) {
      line += "; and no MT-32 data set in its " +
              counted(survey.files, "file", "files") +
              " (sub-folders two levels deep included)";
      if (survey.archives > 0) {
        line += " or in the " + counted(survey.members, "member", "members") +
                " of its " +
                counted(survey.archives, "PAK archive", "PAK archives");
      }
    }
  } else {
    line += "no MT-32 data set in its " +
            counted(survey.members, "member", "members");
  }
  line += ".";
  if (survey.timbre_songs > 0) {
    // Appended piece by piece: MinGW's GCC 12 takes "\n" + a temporary for
    // an overlapping copy (-Wrestrict) at -O3.
    line += "\n";
    line += counted(survey.timbre_songs, "XMIDI song only points",
                    "XMIDI songs only point");
    line += " at timbres (TIMB chunks): songs hold no set-up.";
  }
  refuse(line, out);
}

}  // namespace

std::optional<carried_input> recognise_folder(
    game_files& files, output_channels& out, std::vector<std::uint8_t>& storage,
    std::string_view kind, std::string_view lead) {
  // A Sierra set-up takes precedence over whatever a survey would find, and one that is found but
  // unreadable is refused rather than passed over. Only `no_game_setup` leads on to the survey. A
  // PAK archive skips this step.
  if (kind == "folder") {
    auto found = find_game_setup(files);
    if (!std::holds_alternative<no_game_setup>(found)) {
      return accept_game_setup(found, out);
    }
  }
  const folder_survey survey = survey_folder(files, out);
  if (survey.candidates.empty()) {
    refuse_empty_survey(survey, kind, out);
    return std::nullopt;
  }
  // Candidates are not ranked, not even by their number of data sets: two or more are listed and
  // the choice is left to the user.
  if (survey.candidates.size() > 1) {
    std::string line =
        "Several MT-32 set-ups found in this " + std::string(kind) + ":\n";
    for (const setup_candidate& candidate : survey.candidates) {
      line += "  " + candidate.where + " (" + std::string(candidate.carrier) +
              ", " + data_sets(candidate.data_sets) + ")\n";
    }
    line += "Name the one you mean as the input";
    line += kind == "folder" ? " (a PAK archive for its member)." : ".";
    refuse(line, out);
    return std::nullopt;
  }
  const setup_candidate& chosen = survey.candidates.front();
  auto bytes = files.read_part(chosen.file, chosen.offset,
                               static_cast<std::size_t>(chosen.size));
  // The survey kept only the place and size of the candidate, so its bytes are read again here,
  // and a short read must not pass for the whole file.
  if (!bytes || bytes->size() != chosen.size) {
    refuse("Cannot read " + chosen.where + ".", out);
    return std::nullopt;
  }
  // The returned input refers to these bytes, so they move into the caller's `storage` before
  // recognition; left in the local `bytes`, they would be gone on return. The caller must keep
  // `storage` unchanged while it uses the input.
  storage = std::move(*bytes);
  return recognise_input(storage, out, std::string(lead) + chosen.where + ", ");
}

namespace {

std::variant<pak_index, carrier_refusal> index_of(byte_span file) {
  // Only the leading bytes, up to the index limit, are handed over, together with the size of the
  // whole archive.
  return read_pak_index(
      file.first(std::min<std::size_t>(file.size(), pak_index_limit)),
      file.size());
}

}  // namespace

bool is_pak_archive(byte_span file) {
  // The check of the head comes first, so the index is read only for files that pass it.
  return looks_like_pak(file.first(std::min(file.size(), pak_head_size)),
                        file.size()) &&
         std::holds_alternative<pak_index>(index_of(file));
}

std::optional<carried_input> recognise_pak_archive(
    byte_span file, output_channels& out, std::vector<std::uint8_t>& storage) {
  // The index is read here for its refusal reason. The survey gives a warning only for names
  // ending in .PAK, and the archive is given an empty name below.
  const auto index = index_of(file);
  if (const auto* refusal = std::get_if<carrier_refusal>(&index)) {
    refuse("Not a readable PAK archive: " + refusal->reason + ".", out);
    return std::nullopt;
  }
  // The archive's own name is the input's; its members are named alone.
  single_file archive("", file);
  return recognise_folder(archive, out, storage, "PAK archive",
                          "Westwood PAK archive: ");
}

// Restates a warning's stream offset as an offset in the input file, leaving the rest of the text
// alone. In a run that starts at stream offset 0x10 and file offset 0x100, stream offset 0x20
// becomes 0x110. Text without the marker passes unchanged, and only the first marker is handled.
void file_offset_channels::warn(std::string_view text) {
  const std::size_t at = text.find(first_offset_marker);
  if (at == std::string_view::npos) {
    out_.warn(text);
    return;
  }
  const std::size_t before_digits = at + first_offset_marker.size();
  const std::size_t digits = before_digits + 2;  // past "0x"
  const std::size_t end = text.find(')', digits);
  // The digits are copied into a string because `strtoull` needs a terminated one, which a piece
  // of a string view does not give.
  const std::uint64_t stream_offset = std::strtoull(
      std::string(text.substr(digits, end - digits)).c_str(), nullptr, 16);
  std::string restated(text.substr(0, before_digits));
  restated += hex_offset(carried_.file_offset(stream_offset));
  restated += text.substr(end);
  out_.warn(restated);
}

}  // namespace velqora
