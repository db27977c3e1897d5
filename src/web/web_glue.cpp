// The web page's only way into the conversion core. Every call the page makes
// into the core is in this file, so that a change of the core's interface is
// met here and nowhere else in the page.
//
// Contract of the exports (see also the README's "In the browser"):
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
//   void velqora_web_free(char* json);
//
// The JSON text:
//   {"status": "written" | "refused",
//    "error": "" or the reason of a refusal as the command line prints it,
//    "title": the bank title,
//    "patches": [{"number": 0..127, "name": ..., "source": ...}, ...]
//                (128 entries, none when refused; the names as the .INS
//                holds them, the source "built-in A 1", "memory 12" ...),
//    "rhythm": [{"key": 24..108, "name": ..., "source": ...}, ...]
//                (the keys that have a name; source "rhythm R1",
//                "memory 3"),
//    "notes": [the lines the command line writes to standard error about the
//              dump, without their line ends],
//    "files": {"<format>": base64 of each file's bytes, as
//              `velqora --format <format> <file_name> name` writes it, and
//              "<format>_drums" for a format that --drums changes (ins),
//              as `velqora --drums ...` writes it; none when refused},
//    "formats": [{"name", "extension", "description", "readers" (programs
//                separated by ", "), "media_type", "drums" (whether a
//                "<name>_drums" file is given)}, ...] (the program's table
//                of formats, in its order, refused or not)}
// Texts come from bytes: a valid UTF-8 sequence stands as it is, any other
// byte of 0x80 or more is read as Windows-1252 (the code page of the
// sequencers that read .INS files), U+FFFD where that has no character. The
// files are base64 so that a download holds the exact bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bank/read_bank.h"
#include "bank/shown_names.h"
#include "carriers/input_carrier.h"
#include "dump/bank_title.h"
#include "dump/recording_channels.h"
#include "writers/formats.h"
#include "writers/json_text.h"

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
    json += '}';
  }
  json += ']';
}

// The stages of `velqora <file_name> <name>` on the file's bytes, in the
// command line's order, as JSON.
std::string convert(byte_span file, std::string_view file_name) {
  recording_channels out;
  const auto input = recognise_input(file, out);
  std::string json = "{\"status\":";
  if (!input) {
    // The refusal's first line; the next one is "Aborting...".
    const auto lines = lines_of(out.console);
    json += "\"refused\",\"error\":";
    append_json_string(json, lines.empty() ? "" : lines.front());
    json += ",\"title\":\"\",\"patches\":[],\"rhythm\":[],\"notes\":[";
  } else {
    std::string title = derive_bank_title(input->title_bytes(), file_name, out);
    const bank names = read_bank(*input, std::move(title), out);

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
    json += "],\"files\":{";
    for (const names_format& format : names_formats()) {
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
  json += "],\"files\":{},";
  append_formats(json);
  json += "}";
  return json;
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
  const std::string json = velqora::web::convert(bytes, name);
  char* result = static_cast<char*>(std::malloc(json.size() + 1));
  if (result != nullptr) std::memcpy(result, json.c_str(), json.size() + 1);
  return result;
}

VELQORA_WEB_EXPORT void velqora_web_free(char* json) { std::free(json); }
