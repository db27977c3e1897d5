// The web page's only way into the conversion core. Every call the page makes
// into the core is in this file, so that a change of the core's interface is
// met here and nowhere else in the page.
//
// Contract of the exports (see also docs/web.md):
//
//   char* velqora_web_convert(const uint8_t* dump, size_t dump_size,
//                             const char* file_name, size_t file_name_size,
//                             uint32_t options);
//     Runs on the bytes of the chosen file the stages that
//     `velqora <file_name> <any name>` runs after reading the file, and
//     returns a JSON text (UTF-8, NUL-terminated) that the caller hands back
//     to velqora_web_free. `file_name` is the chosen file's name without a
//     folder (UTF-8, not NUL-terminated): the title comes from it when the
//     dump has no display text, exactly as the command line takes it from
//     its first argument. `options` is reserved: every file comes in one
//     call and the page chooses among them. Returns null only when the
//     result's memory cannot be had.
//
//   char* velqora_web_convert_folder(const uint8_t* request,
//                                    size_t request_size, uint32_t options);
//     Runs on a folder the stages that `velqora <folder> <any name>` runs
//     (a Sierra game's, or any other, whose files are surveyed for the one
//     that carries a set-up), reading only the parts of its files the core
//     asks for. Browser reads are asynchronous and this call is not, so the
//     page calls it again and again: each time with the folder's listing and
//     every part read so far. While the core asks for bytes the page has not
//     given, the result is
//       {"status": "need", "survey": true or false, "parts": [{"index":
//        the file's place in the listing, "file": its name, "offset": N,
//        "size": N}, ...]}
//     and the page reads at least those bytes (never past the end of a
//     file) and calls again with them added: the first part of each file
//     the core missed in this call, each from where the given parts stop,
//     made up to at least 4096 bytes (min_request) so that a 13-byte header
//     and the data after it come in one read. "survey" is true once the
//     folder is no Sierra game's and its files are surveyed: every file's
//     head is asked, then more of its archives, and the page may give a
//     file whole in place of any part of it. A few calls do: of a Sierra
//     game, the map whole, then parts of one volume; of another folder, the
//     head of every file, then the indexes of its PAK archives and the
//     heads of their members, then the files that carry MT-32 data sets;
//     or, where the page gives the files whole, the heads and then nothing
//     more. When nothing is missing,
//     the result is velqora_web_convert's JSON (returned, like it, to
//     velqora_web_free), the title taken from the folder's name when the
//     set-up has no display text, as the command line takes it from its
//     first argument. The listing may come in any order; parts may overlap.
//     The request, integers little-endian:
//       u32 n, n bytes    the folder's name (UTF-8), without separators
//       u32 count         the files of the folder and of its sub-folders
//                         two levels deep, each: u32 n, n bytes of its path
//                         in the folder ("SOUND/INTRO.XMI"), u64 its size
//       u32 count         the parts read, each: u32 the file's place in the
//                         listing, u64 offset, u32 n, n bytes
//     A request that does not parse is refused with the reason "the page's
//     request is malformed". `options` is reserved, as for a file.
//
//   char* velqora_web_songs(void);
//     The songs of the input last converted (the file, or the folder), as
//     `velqora --songs <input> <folder>` lists them, read once by the
//     conversion (whose JSON file lists them too; of a folder, their parts
//     are asked for as the set-up's are, after it, survey false):
//       {"status": "listed", "songs": [{"file": the .mid's name as --songs
//        writes it, "source": where it lies ("MUSIC.XMI, song 2"),
//        "outcome": "music" | "no_music" | "digital" | "damaged",
//        "reason": a damaged song's, "written": whether --songs writes it,
//        "note": why not ("nothing for the MT-32", "a digital sound",
//        "damaged: <reason>", "an earlier song has this name") or "",
//        "length_ms", "length" ("m:ss"), "channels": [1..16],
//        "programs": [1..128], in the order first selected}, ...]}
//     (none when the input was refused, holds no song, or only silent
//     ones).
//
//   char* velqora_web_song_file(uint32_t index);
//     Song `index` of the list as a .mid, byte for byte the file --songs
//     writes: {"status": "written", "file": its name, "bytes": base64}, or
//     {"status": "refused", "error": why} for a song not written. Only that
//     song is converted.
//
//   char* velqora_web_song_events(uint32_t index);
//     Song `index` for playing: {"status": "written", "file", "end_ms",
//     "parts": [the MIDI channel of parts 1 to 8, or null], "rhythm",
//     "events": [[ms, byte, ...], ...]}: every channel and SysEx message of
//     the song (a DT1 without data never among them) at its time from the
//     song's start through the song's tempo map, to the microsecond;
//     markers and tempo events left out.
//
//   char* velqora_web_songs_zip(void);
//     Every written song's .mid, named as listed, in one .zip of stored
//     files: {"status": "written", "count": N, "bytes": base64}.
//
//   void velqora_web_free(char* json);
//
// The JSON text:
//   {"status": "written" | "refused",
//    "error": "" or the reason of a refusal as the command line prints it
//             (its lines before "Aborting...", joined by line feeds),
//    "title": the bank title,
//    "patches": [{"number": 0..127, "name": ..., "source": ...}, ...]
//                (128 entries, none when refused; the names as the .INS
//                holds them, the source "built-in A 1", "memory 12" ...),
//    "rhythm": [{"key": 24..108, "name": ..., "source": ...}, ...]
//                (the keys that have a name; source "rhythm R1",
//                "memory 3"),
//    "notes": [the lines the command line writes to standard error about the
//              dump, without their line ends],
//    "setup_notes": {"<format>": the line the command line says once it
//              has written that set-up file ("The set-up: N messages, ...")},
//    "setup_refusal": why there are no set-up files ("The input writes
//              nothing the MT-32 keeps: ..."), or "",
//    "setup_send": {"messages": [{"offset": where the message starts in
//              the .syx, "size": its bytes, F0 to F7, "time": ms from the
//              start of the send at which it leaves}, ...], "end_ms": when
//              the device has taken the last one} (schedule_setup: the
//              .mid's pacing; the page sends by it and by nothing else; no
//              messages when there is no set-up),
//    "channels": {"part1": the MIDI channel (1 to 16) on which part 1
//              listens once the set-up is in, "rhythm": the rhythm part's;
//              null for a part that listens to none},
//    "files": {"<format>": base64 of each file's bytes, as
//              `velqora --device-names --format <format> <file_name> name`
//              writes it (every name the sound the device plays, in the
//              .INS too), and "<format>_drums" for a format that --drums
//              changes (ins), as `velqora --drums ...` writes it; none when
//              refused, and none of the set-up files when the input writes
//              nothing the device keeps},
//    "formats": [{"name", "extension", "description", "readers" (programs
//                separated by ", "), "media_type", "drums" (whether a
//                "<name>_drums" file is given), "setup" (whether it is the
//                set-up itself rather than names)}, ...] (the program's
//                table of formats, in its order, refused or not)}
// Texts come from bytes: a valid UTF-8 sequence stands as it is, any other
// byte of 0x80 or more is read as Windows-1252 (the code page of the
// sequencers that read .INS files), U+FFFD where that has no character. The
// files are base64 so that a download holds the exact bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bank/read_bank.h"
#include "bank/shown_names.h"
#include "carriers/input_carrier.h"
#include "carriers/sci/game_folder.h"
#include "carriers/sci/sound_resource.h"
#include "dump/bank_title.h"
#include "dump/recording_channels.h"
#include "songs/listed_song.h"
#include "web/web_songs.h"
#include "writers/formats.h"
#include "writers/json_text.h"
#include "writers/setup_schedule.h"
#include "writers/song_midi.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define VELQORA_WEB_EXPORT extern "C" EMSCRIPTEN_KEEPALIVE
#else
#define VELQORA_WEB_EXPORT extern "C"
#endif

namespace velqora::web {
namespace {

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string base64(std::string_view bytes) {
  static constexpr char digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  const auto at = [&](std::size_t i) -> std::uint32_t {
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
  };
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::uint32_t group = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    out.push_back(digits[(group >> 18) & 63]);
    out.push_back(digits[(group >> 12) & 63]);
    out.push_back(i + 1 < bytes.size() ? digits[(group >> 6) & 63] : '=');
    out.push_back(i + 2 < bytes.size() ? digits[group & 63] : '=');
  }
  return out;
}

void append_file(std::string& json, std::string_view key,
                 std::string_view bytes) {
  if (json.back() != '{') json += ',';
  json += '"';
  json += key;
  json += "\":\"";
  json += base64(bytes);
  json += '"';
}

// The table of formats, for the page's sequencer chooser and downloads.
void append_formats(std::string& json) {
  json += "\"formats\":[";
  bool first = true;
  for (const names_format& format : names_formats()) {
    if (!first) json += ',';
    first = false;
    json += "{\"name\":";
    append_json_string(json, format.name);
    json += ",\"extension\":";
    append_json_string(json, format.extension);
    json += ",\"description\":";
    append_json_string(json, format.description);
    json += ",\"readers\":";
    append_json_string(json, format.readers);
    json += ",\"media_type\":";
    append_json_string(json, format.media_type);
    json += ",\"drums\":";
    json += format.write_with_drums != nullptr ? "true" : "false";
    json += ",\"setup\":";
    json += format.writes_setup ? "true" : "false";
    json += '}';
  }
  json += ']';
}

// A part's receive channel as MIDI numbers it, or null for none.
std::string channel_json(std::uint8_t channel) {
  return channel < 16 ? std::to_string(channel + 1) : "null";
}

// When each message of the set-up leaves, and the channels the play
// buttons use: the page paces its send by this alone.
void append_send_plan(std::string& json, const bank& names, bool has_setup) {
  json += ",\"setup_send\":{\"messages\":[";
  std::uint64_t end_ms = 0;
  if (has_setup) {
    const setup_schedule schedule = schedule_setup(names);
    bool first = true;
    for (const setup_send& message : schedule.messages) {
      if (!first) json += ',';
      first = false;
      json += "{\"offset\":" + std::to_string(message.offset) +
              ",\"size\":" + std::to_string(message.size) +
              ",\"time\":" + std::to_string(message.time_ms) + '}';
    }
    end_ms = schedule.end_ms;
  }
  json += "],\"end_ms\":" + std::to_string(end_ms) + "}";
  json += ",\"channels\":{\"part1\":" + channel_json(names.channels.parts[0]) +
          ",\"rhythm\":" + channel_json(names.channels.rhythm) + '}';
}

// The result of the stages after a carrier is recognised (or refused, the
// reason on `out`'s console), as the command line runs them; `title_name`
// stands for the command line's first argument, a folder's when `folder`.
std::string result_json(const std::optional<carried_input>& input,
                        std::string_view title_name, recording_channels& out,
                        bool folder = false, bank* kept = nullptr,
                        std::vector<listed_song> songs = {}) {
  std::string json = "{\"status\":";
  if (!input) {
    // The refusal's lines up to "Aborting...": one, or a folder's list of
    // the set-ups it holds.
    std::string error;
    for (const std::string_view line : lines_of(out.console)) {
      if (line == "Aborting...") break;
      if (!error.empty()) error += '\n';
      error += line;
    }
    json += "\"refused\",\"error\":";
    append_json_string(json, error);
    json += ",\"title\":\"\",\"patches\":[],\"rhythm\":[],\"notes\":[";
    json += "],\"setup_notes\":{},\"setup_refusal\":\"\",";
    json += "\"setup_send\":{\"messages\":[],\"end_ms\":0},";
    json += "\"channels\":{\"part1\":null,\"rhythm\":null},\"files\":{},";
    append_formats(json);
    json += "}";
    return json;
  }
  std::string title =
      folder ? derive_folder_title(input->title_bytes(), title_name,
                                   input->bank_name, out)
             : derive_bank_title(input->title_bytes(), title_name,
                                 input->bank_name, out);
  bank names = read_bank(*input, std::move(title), out);
  // The JSON file lists the input's songs, as the command line's does.
  names.songs = std::move(songs);
  if (kept != nullptr) *kept = names;

  json += "\"written\",\"error\":\"\",\"title\":";
  append_json_string(json, names.title);
  json += ",\"patches\":[";
  for (std::size_t k = 0; k < names.patches.size(); ++k) {
    if (k > 0) json += ',';
    json += "{\"number\":" + std::to_string(k) + ",\"name\":";
    append_json_string(json, names.patches[k].text());
    json += ",\"source\":";
    append_json_string(json, source_description(names.patches[k].source));
    json += '}';
  }
  json += "],\"rhythm\":[";
  bool first_key = true;
  for (std::size_t k = 0; k < names.rhythm_keys.size(); ++k) {
    const auto& key = names.rhythm_keys[k];
    if (!key) continue;
    if (!first_key) json += ',';
    first_key = false;
    json += "{\"key\":" + std::to_string(first_rhythm_key + k) + ",\"name\":";
    append_json_string(json, key->name.text());
    json += ",\"source\":";
    append_json_string(json, source_description(key->source));
    json += '}';
  }
  json += "],\"notes\":[";
  bool first_note = true;
  for (const std::string_view line : lines_of(out.diagnostics)) {
    if (!first_note) json += ',';
    first_note = false;
    append_json_string(json, line);
  }
  json += ']';
  // What the command line says of each set-up file (how long the set-up
  // takes to send), or why there is none.
  const bool has_setup = names.setup.holds_data();
  json += ",\"setup_notes\":{";
  bool first_setup = true;
  for (const names_format& format : names_formats()) {
    if (!has_setup || !format.writes_setup || format.summary == nullptr) {
      continue;
    }
    if (!first_setup) json += ',';
    first_setup = false;
    append_json_string(json, format.name);
    json += ':';
    append_json_string(json, lines_of(format.summary(names)).front());
  }
  json += "},\"setup_refusal\":";
  append_json_string(json, has_setup ? "" : no_setup_reason);
  append_send_plan(json, names, has_setup);
  json += ",\"files\":{";
  for (const names_format& format : names_formats()) {
    if (format.writes_setup && !has_setup) continue;
    append_file(json, format.name, format.write(names));
    if (format.write_with_drums != nullptr) {
      append_file(json, std::string(format.name) + "_drums",
                  format.write_with_drums(names));
    }
  }
  json += "},";
  append_formats(json);
  json += "}";
  return json;
}

// The least a "need" asks for: the core reads a volume's 13-byte header and
// then the resource's data after it, which one read of this size mostly
// holds. A game's volumes are megabytes; this is a few pages of them.
constexpr std::uint64_t min_request = 4096;

// The request of velqora_web_convert_folder, read in place: the names and
// the parts refer to the request's bytes.
struct folder_request {
  struct listed_file {
    std::string name;
    std::uint64_t size = 0;
  };
  struct part {
    std::size_t file = 0;
    std::uint64_t offset = 0;
    byte_span bytes;
  };
  std::string folder;
  std::vector<listed_file> files;
  std::vector<part> parts;
};

// Reads the request's fields in order; any field past its end, or a part of
// a file not listed, makes it malformed.
class request_reader {
 public:
  explicit request_reader(byte_span bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }

  std::uint64_t number(std::size_t width) {
    const byte_span field = take(width);
    std::uint64_t value = 0;
    for (std::size_t i = field.size(); i > 0; --i) {
      value = value << 8 | field[i - 1];
    }
    return value;
  }

  byte_span counted() {
    const std::uint64_t size = number(4);
    return take(static_cast<std::size_t>(size));
  }

 private:
  byte_span take(std::size_t size) {
    if (!ok_ || size > bytes_.size()) {
      ok_ = false;
      return {};
    }
    const byte_span field = bytes_.first(size);
    bytes_ = bytes_.subspan(size);
    return field;
  }

  byte_span bytes_;
  bool ok_ = true;
};

std::optional<folder_request> parse_request(byte_span bytes) {
  request_reader reader(bytes);
  folder_request request;
  const auto text = [](byte_span field) {
    return std::string(field.begin(), field.end());
  };
  request.folder = text(reader.counted());
  const std::uint64_t file_count = reader.number(4);
  for (std::uint64_t k = 0; k < file_count && reader.ok(); ++k) {
    folder_request::listed_file file;
    file.name = text(reader.counted());
    file.size = reader.number(8);
    request.files.push_back(std::move(file));
  }
  const std::uint64_t part_count = reader.number(4);
  for (std::uint64_t k = 0; k < part_count && reader.ok(); ++k) {
    folder_request::part part;
    part.file = static_cast<std::size_t>(reader.number(4));
    part.offset = reader.number(8);
    part.bytes = reader.counted();
    if (part.file >= request.files.size()) return std::nullopt;
    request.parts.push_back(part);
  }
  if (!reader.ok()) return std::nullopt;
  return request;
}

// A part of a file that the core asked for and the page has not read.
struct missing_part {
  std::size_t file = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// The folder as the page has it so far: reads of what the page has read
// are served from its parts; a read of anything else fails, and the first
// such part is kept for the page to read before the next call.
class page_files final : public game_files {
 public:
  // `for_songs`: every part missed is asked, several of a file at once; the
  // songs' readers go on to the next song after a failed read, and what
  // they ask next follows from bytes read before (a map's offsets, a
  // file's head), so that a game's sounds come in a few rounds.
  explicit page_files(const folder_request& request, bool for_songs = false)
      : request_(request), for_songs_(for_songs) {
    for (const auto& file : request.files) names_.push_back(file.name);
    // Sorted as the command line sorts its listing, so that both find the
    // same file when two names differ only in case.
    std::sort(names_.begin(), names_.end());
  }

  const std::vector<missing_part>& missing() const { return missing_; }

  const std::vector<std::string>& names() const override { return names_; }

  std::optional<std::uint64_t> size(std::string_view name) override {
    const auto file = listed(name);
    if (!file) return std::nullopt;
    return request_.files[*file].size;
  }

  std::optional<std::size_t> read(std::string_view name, std::uint64_t offset,
                                  std::span<std::uint8_t> into) override {
    const auto file = listed(name);
    if (!file) return std::nullopt;
    const std::uint64_t file_size = request_.files[*file].size;
    if (offset >= file_size) return 0;
    const std::uint64_t end =
        offset + std::min<std::uint64_t>(into.size(), file_size - offset);
    for (std::uint64_t at = offset; at < end;) {
      const byte_span held = held_from(*file, at);
      if (held.empty()) {
        const std::uint64_t wanted = std::max(end - at, min_request);
        const missing_part part{*file, at, std::min(wanted, file_size - at)};
        // One part a file a call: what a reader asks of a file after a
        // read of it failed follows from bytes it did not have. Parts of
        // several files are asked at once: a survey of a folder reads the
        // head of every file.
        const bool asked = std::any_of(
            missing_.begin(), missing_.end(), [&](const missing_part& m) {
              return m.file == part.file &&
                     (!for_songs_ ||
                      (m.offset <= at && at < m.offset + m.size));
            });
        if (!asked) missing_.push_back(part);
        return std::nullopt;
      }
      const std::size_t count = static_cast<std::size_t>(
          std::min<std::uint64_t>(held.size(), end - at));
      std::memcpy(into.data() + (at - offset), held.data(), count);
      at += count;
    }
    return static_cast<std::size_t>(end - offset);
  }

 private:
  std::optional<std::size_t> listed(std::string_view name) const {
    for (std::size_t k = 0; k < request_.files.size(); ++k) {
      if (request_.files[k].name == name) return k;
    }
    return std::nullopt;
  }

  // The bytes the page has read of `file` from `offset` on, as far as one
  // part holds them; empty when no part does.
  byte_span held_from(std::size_t file, std::uint64_t offset) const {
    for (const auto& part : request_.parts) {
      if (part.file == file && part.offset <= offset &&
          offset - part.offset < part.bytes.size()) {
        return part.bytes.subspan(
            static_cast<std::size_t>(offset - part.offset));
      }
    }
    return {};
  }

  const folder_request& request_;
  bool for_songs_ = false;
  std::vector<std::string> names_;
  std::vector<missing_part> missing_;
};
// The input last converted, kept for its songs: a file's bytes, or the
// folder's last request (its listing and every part read, for the set-up
// and for the songs); the bank, whose set-up leads each song's .mid, and
// the list of its songs (bank.songs).
struct loaded_input {
  bool folder = false;
  std::string name;
  std::vector<std::uint8_t> bytes;
  bank names;
  song_context context;
};

std::optional<loaded_input>& loaded() {
  static std::optional<loaded_input> input;
  return input;
}

// What the songs' readers need of a folder's set-up: a Sierra game's
// reverb table, from its patch 1, which its songs' reverb controller
// selects from (as the command line's song_input reads it).
song_context folder_songs_context(game_files& files) {
  song_context context;
  const auto found = find_game_setup(files);
  const auto* setup = std::get_if<game_setup>(&found);
  if (setup != nullptr && setup->what == game_setup::kind::patch_data) {
    context.sci_reverb = patch_reverb_table(setup->bytes);
  }
  return context;
}

// Keeps the input just converted for its songs; a refused one leaves none.
// `names` holds their list.
void keep_input(const std::optional<carried_input>& input, bool folder,
                std::string_view name, byte_span bytes, bank&& names,
                song_context context = {}) {
  loaded().reset();
  if (!input) return;
  loaded_input& kept = loaded().emplace();
  kept.folder = folder;
  kept.name = std::string(name);
  kept.bytes.assign(bytes.begin(), bytes.end());
  kept.names = std::move(names);
  kept.context = context;
}

// The stages of `velqora <file_name> <name>` on the file's bytes, in the
// command line's order, as JSON.
std::string convert(byte_span file, std::string_view file_name) {
  recording_channels out;
  const auto input = recognise_input(file, out);
  std::vector<listed_song> songs;
  if (input) songs = list_songs({file_name, file, nullptr, {}});
  bank names;
  std::string json =
      result_json(input, file_name, out, false, &names, std::move(songs));
  keep_input(input, false, file_name, file, std::move(names));
  return json;
}

// What the core needs first: the parts of files the page is to read.
std::string need_json(const folder_request& request,
                      const std::vector<missing_part>& missing, bool survey) {
  std::string json = "{\"status\":\"need\",\"survey\":";
  json += survey ? "true" : "false";
  json += ",\"parts\":[";
  bool first = true;
  for (const missing_part& part : missing) {
    if (!first) json += ',';
    first = false;
    json += "{\"index\":" + std::to_string(part.file) + ",\"file\":";
    append_json_string(json, request.files[part.file].name);
    json += ",\"offset\":" + std::to_string(part.offset);
    json += ",\"size\":" + std::to_string(part.size) + "}";
  }
  json += "]}";
  return json;
}

// The stages of `velqora <folder> <name>` on the parts of the folder that
// the request holds, or what the core needs first.
std::string convert_folder(byte_span request_bytes) {
  const auto request = parse_request(request_bytes);
  if (!request) {
    recording_channels refused;
    refused.print("the page's request is malformed\n");
    return result_json(std::nullopt, "", refused);
  }
  page_files files(*request);
  recording_channels out;
  std::vector<std::uint8_t> storage;
  const auto input = recognise_folder(files, out, storage);
  if (!files.missing().empty()) {
    // Whether the folder is past the search for a Sierra game's set-up,
    // which reads a few parts of a few files, and is surveyed: then every
    // file's head is asked, and more of the archives, which the page reads
    // in fewer and larger reads.
    page_files sierra(*request);
    const bool survey =
        std::holds_alternative<no_game_setup>(find_game_setup(sierra)) &&
        sierra.missing().empty();
    return need_json(*request, files.missing(), survey);
  }
  // Then the songs, listed as --songs lists them: their parts are asked
  // too, every part that a round misses, before the result is made.
  std::vector<listed_song> songs;
  song_context context;
  if (input) {
    page_files set_up(*request);
    context = folder_songs_context(set_up);
    page_files song_files(*request, true);
    songs = list_songs({request->folder, {}, &song_files, context});
    if (!song_files.missing().empty()) {
      return need_json(*request, song_files.missing(), false);
    }
  }
  bank names;
  std::string json =
      result_json(input, request->folder, out, true, &names, std::move(songs));
  keep_input(input, true, request->folder, request_bytes, std::move(names),
             context);
  return json;
}

// Runs `act(source)` over the kept input's songs: a file's bytes, or the
// folder's listing and every part read.
template <typename act_on>
auto with_songs(loaded_input& kept, act_on act) {
  if (!kept.folder) {
    return act(song_source{kept.name, kept.bytes, nullptr, kept.context});
  }
  // The request parsed when it was kept.
  const folder_request request = *parse_request(kept.bytes);
  page_files files(request, true);
  return act(song_source{kept.name, {}, &files, kept.context});
}

std::string refusal_json(std::string_view reason) {
  std::string json = "{\"status\":\"refused\",\"error\":";
  append_json_string(json, reason);
  return json + "}";
}

std::string songs() {
  const auto& kept = loaded();
  return songs_json(kept ? kept->names.songs : std::vector<listed_song>{});
}

// Song `index` of the list, read again alone, as `answer` makes it.
template <typename answer_of>
std::string one_song(std::uint32_t index, answer_of answer) {
  auto& kept = loaded();
  if (!kept || index >= kept->names.songs.size()) {
    return refusal_json("there is no such song");
  }
  const listed_song& row = kept->names.songs[index];
  if (!row.written()) return refusal_json(row.file + " is not written");
  return with_songs(*kept, [&](const song_source& source) {
    const std::optional<song_entry> entry = pick_song(source, index);
    if (!entry) return refusal_json(row.file + " could not be read again");
    return answer(kept->names, row, *entry);
  });
}

std::string song_file(std::uint32_t index) {
  return one_song(index, [](const bank& names, const listed_song& row,
                            const song_entry& entry) {
    std::string json = "{\"status\":\"written\",\"file\":";
    append_json_string(json, row.file);
    json += ",\"bytes\":\"" +
            base64(write_song_midi(names, entry.name, entry.music)) + "\"}";
    return json;
  });
}

std::string song_events(std::uint32_t index) {
  return one_song(index, [](const bank& names, const listed_song& row,
                            const song_entry& entry) {
    return song_events_json(names, row.file, entry.music);
  });
}

std::string all_songs_zip() {
  auto& kept = loaded();
  if (!kept) return refusal_json("there are no songs");
  const auto& songs = kept->names.songs;
  return with_songs(*kept, [&](const song_source& source) {
    const auto written =
        std::count_if(songs.begin(), songs.end(),
                      [](const listed_song& song) { return song.written(); });
    std::string json =
        "{\"status\":\"written\",\"count\":" + std::to_string(written) +
        ",\"bytes\":\"";
    json += base64(songs_zip(kept->names, source, songs));
    return json + "\"}";
  });
}

char* json_result(const std::string& json) {
  char* result = static_cast<char*>(std::malloc(json.size() + 1));
  if (result != nullptr) std::memcpy(result, json.c_str(), json.size() + 1);
  return result;
}

}  // namespace
}  // namespace velqora::web

VELQORA_WEB_EXPORT char* velqora_web_convert(const std::uint8_t* dump,
                                             std::size_t dump_size,
                                             const char* file_name,
                                             std::size_t file_name_size,
                                             std::uint32_t options) {
  // Every file comes in one call; the page chooses among them.
  static_cast<void>(options);
  const velqora::byte_span bytes(dump, dump == nullptr ? 0 : dump_size);
  const std::string_view name(file_name,
                              file_name == nullptr ? 0 : file_name_size);
  return velqora::web::json_result(velqora::web::convert(bytes, name));
}

VELQORA_WEB_EXPORT char* velqora_web_convert_folder(const std::uint8_t* request,
                                                    std::size_t request_size,
                                                    std::uint32_t options) {
  static_cast<void>(options);
  const velqora::byte_span bytes(request,
                                 request == nullptr ? 0 : request_size);
  return velqora::web::json_result(velqora::web::convert_folder(bytes));
}

VELQORA_WEB_EXPORT char* velqora_web_songs() {
  return velqora::web::json_result(velqora::web::songs());
}

VELQORA_WEB_EXPORT char* velqora_web_song_file(std::uint32_t index) {
  return velqora::web::json_result(velqora::web::song_file(index));
}

VELQORA_WEB_EXPORT char* velqora_web_song_events(std::uint32_t index) {
  return velqora::web::json_result(velqora::web::song_events(index));
}

VELQORA_WEB_EXPORT char* velqora_web_songs_zip() {
  return velqora::web::json_result(velqora::web::all_songs_zip());
}

VELQORA_WEB_EXPORT void velqora_web_free(char* json) { std::free(json); }
