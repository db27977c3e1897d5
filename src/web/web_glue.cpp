// The web page's only way into the conversion core. Every call the page makes
// into src/dump and src/ins is in this file, so that a change of the core's
// interface is met here and nowhere else in the page.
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
//     its first argument. `options` is a set of velqora_web_option bits;
//     unknown bits are ignored. Returns null only when the result's memory
//     cannot be had.
//
//   void velqora_web_free(char* json);
//
// The JSON text:
//   {"status": "written" | "refused",
//    "error": "" or the reason of a refusal as the command line prints it,
//    "title": the bank title,
//    "patches": [{"number": 0..127, "name": ..., "source": ...}, ...]
//                (128 entries, none when refused),
//    "rhythm": [{"key": ..., "name": ..., "source": ...}, ...] (empty now),
//    "notes": [the lines the command line writes to standard error about the
//              dump, without their line ends],
//    "files": {"ins": base64 of the definition's bytes}}
// "files" may later hold "midnam", "reabank" and "ins_drums" too, each the
// base64 of a file's bytes; a key is absent while no such file is made.
// Texts come from bytes: a valid UTF-8 sequence stands as it is, any other
// byte of 0x80 or more is read as Windows-1252 (the code page of the
// sequencers that read .INS files), U+FFFD where that has no character. The
// files are base64 so that a download holds the exact bytes.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dump/bank_title.h"
#include "dump/custom_timbres.h"
#include "dump/message_scan.h"
#include "dump/output_channels.h"
#include "dump/patch_list.h"
#include "dump/preset_timbres.h"
#include "dump/signatures.h"
#include "ins/build_definition.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define VELQORA_WEB_EXPORT extern "C" EMSCRIPTEN_KEEPALIVE
#else
#define VELQORA_WEB_EXPORT extern "C"
#endif

// Bits of the options argument.
enum velqora_web_option : std::uint32_t {
  // The page's "rhythm key names" choice for the .INS; no file uses it yet.
  velqora_web_rhythm_names = 1u << 0,
};

namespace velqora::web {
namespace {

// Keeps what the stages say, channel by channel, as the command line would
// write it to standard output, the log and standard error.
class recording_channels final : public output_channels {
 public:
  void print(std::string_view text) override { console.append(text); }
  void log(std::string_view text) override { run_log.append(text); }
  void warn(std::string_view text) override { diagnostics.append(text); }

  std::string console;
  std::string run_log;
  std::string diagnostics;
};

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

// ---- Where each patch's name comes from -----------------------------------
//
// The core gives names only. Until it gives their origin too, this reading
// follows the same decisions as the core's patch list (file order for a bulk
// dump, else by address from the power-on state) and keeps, for each patch,
// the table entry its name was taken from. The result is used only where the
// name it implies is the name the core gave; elsewhere the source is empty.

struct patch_source {
  bool memory = false;     // a memory timbre, else a built-in one
  std::size_t index = 0;   // memory slot 0..63, or built-in index 0..127
};

using source_list = std::array<patch_source, patch_count>;

// The core's naming decision (name_patch), told as a source.
void follow_entry(const patch_entry& entry, patch_source& source) {
  switch (entry.group) {
    case 0:
      if (entry.key_shift != 0 && entry.number < preset_timbre_count) {
        source = {false, entry.number};
      }
      return;
    case 1:
      if (entry.number < timbres_per_group) {
        source = {false, timbres_per_group + entry.number};
      }
      return;
    case 2:
      if (entry.number < custom_timbre_count) source = {true, entry.number};
      return;
    default:
      return;
  }
}

source_list patch_sources(byte_span dump) {
  source_list sources;
  for (std::size_t k = 0; k < patch_count; ++k) sources[k] = {false, k};

  patch_message_collector plan;
  for_each_area_message(dump, patch_memory_area,
                        [&](const dt1_message& m) { plan.add(m); });
  if (plan.bulk_dump_shaped()) {
    std::size_t base = 0;
    for (const std::size_t p : plan.file_order_offsets()) {
      for (std::size_t k = 0; k < patches_per_message; ++k) {
        const byte_span entry =
            field_at(dump, p + message_data_offset + k * patch_entry_size, 3);
        if (entry.size() < 3) break;
        follow_entry({entry[0], entry[1], entry[2]}, sources[base + k]);
      }
      base += patches_per_message;
    }
    return sources;
  }

  // Patch memory at power-on: patch k plays group k / 64, number k mod 64,
  // key shift 24.
  std::array<std::uint8_t, patch_count * patch_entry_size> memory{};
  for (std::size_t k = 0; k < patch_count; ++k) {
    memory[k * patch_entry_size] =
        static_cast<std::uint8_t>(k / timbres_per_group);
    memory[k * patch_entry_size + 1] =
        static_cast<std::uint8_t>(k % timbres_per_group);
    memory[k * patch_entry_size + 2] = 24;
  }
  for_each_area_message(dump, patch_memory_area, [&](const dt1_message& m) {
    const std::size_t start = m.area_offset();
    if (start >= memory.size()) return;
    const std::size_t length = std::min(m.data.size(), memory.size() - start);
    if (length == 0) return;
    std::copy_n(m.data.begin(), length, memory.begin() + start);
    for (std::size_t k = start / patch_entry_size;
         k <= (start + length - 1) / patch_entry_size; ++k) {
      const std::uint8_t* e = memory.data() + k * patch_entry_size;
      follow_entry({e[0], e[1], e[2]}, sources[k]);
    }
  });
  return sources;
}

// "built-in A 1" to "built-in B 64", "memory 1" to "memory 64": timbre
// numbers count from 1 within their group, as the MT-32's timbre lists do.
std::string source_text(const patch_source& source) {
  if (source.memory) return "memory " + std::to_string(source.index + 1);
  const bool group_b = source.index >= timbres_per_group;
  return std::string(group_b ? "built-in B " : "built-in A ") +
         std::to_string(source.index % timbres_per_group + 1);
}

// ---- The definition's patch names ----------------------------------------

// The 128 names as the definition holds them: the lines "k=name" that follow
// ".Patch Names". Names and the title never hold CR or LF (the core writes
// those as spaces), so each name is one line. So the table shows exactly
// what the download holds.
std::vector<std::string_view> definition_patch_names(std::string_view ins) {
  std::vector<std::string_view> names;
  const std::size_t section = ins.find("\r\n.Patch Names\r\n");
  if (section == std::string_view::npos) return names;
  std::string_view rest = ins.substr(section + 2);
  while (!rest.empty() && names.size() < patch_count) {
    const std::size_t end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    const std::string prefix = std::to_string(names.size()) + "=";
    if (line.substr(0, prefix.size()) == prefix) {
      names.push_back(line.substr(prefix.size()));
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 2);
  }
  return names;
}

// ---- JSON ----------------------------------------------------------------

// Windows-1252's characters for 0x80 to 0x9F; 0xFFFD where it has none.
constexpr std::array<char32_t, 32> windows_1252_high = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Length of the well-formed UTF-8 sequence at the start of `s` (no overlong
// forms, no surrogates, nothing past U+10FFFF), or 0.
std::size_t utf8_sequence(std::string_view s) {
  const auto b = [&](std::size_t i) {
    return static_cast<unsigned char>(s[i]);
  };
  const auto cont = [&](std::size_t i) {
    return i < s.size() && (b(i) & 0xC0) == 0x80;
  };
  const unsigned char lead = b(0);
  if (lead >= 0xC2 && lead <= 0xDF) return cont(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (lead == 0xE0 && b(1) < 0xA0) return 0;
    if (lead == 0xED && b(1) > 0x9F) return 0;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (lead == 0xF0 && b(1) < 0x90) return 0;
    if (lead == 0xF4 && b(1) > 0x8F) return 0;
    return 4;
  }
  return 0;
}

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out.push_back('"');
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t n = utf8_sequence(text.substr(i));
      if (n > 0) {
        out.append(text.substr(i, n));
        i += n;
      } else {
        append_utf8(out, c < 0xA0 ? windows_1252_high[c - 0x80] : c);
        ++i;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(hex[c >> 4]);
          out.push_back(hex[c & 0xF]);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
    ++i;
  }
  out.push_back('"');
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

// ---- The conversion ------------------------------------------------------

struct conversion {
  bool written = false;
  std::string error;
  std::string title;
  std::string ins;
  std::vector<std::string> names;
  std::vector<std::string> sources;
  std::string diagnostics;
};

// The stages of `velqora <file_name> <name>` after the file is read, in the
// command line's order: the header check, the title, then the definition.
conversion convert(byte_span dump, std::string_view file_name) {
  conversion result;
  recording_channels out;
  if (!is_mt32_dump(dump, out)) {
    // The refusal's first line; the next one is "Aborting...".
    const auto lines = lines_of(out.console);
    result.error = lines.empty() ? "" : std::string(lines.front());
    return result;
  }
  result.title = derive_bank_title(dump, file_name, out);
  result.ins = build_instrument_definition(dump, result.title, out);
  result.diagnostics = out.diagnostics;
  result.written = true;

  recording_channels unused;
  const custom_timbre_catalog customs = catalog_custom_timbres(dump, unused);
  const auto& presets = preset_timbres();
  const source_list sources = patch_sources(dump);
  const auto names = definition_patch_names(result.ins);
  for (std::size_t k = 0; k < names.size(); ++k) {
    result.names.emplace_back(names[k]);
    const patch_source& s = sources[k];
    const std::string_view implied = s.memory ? customs.names[s.index].text()
                                              : presets[s.index].text();
    result.sources.push_back(implied == names[k] ? source_text(s) : "");
  }
  return result;
}

std::string to_json(const conversion& c) {
  std::string json = "{\"status\":";
  json += c.written ? "\"written\"" : "\"refused\"";
  json += ",\"error\":";
  append_json_string(json, c.error);
  json += ",\"title\":";
  append_json_string(json, c.title);
  json += ",\"patches\":[";
  for (std::size_t k = 0; k < c.names.size(); ++k) {
    if (k > 0) json += ',';
    json += "{\"number\":" + std::to_string(k) + ",\"name\":";
    append_json_string(json, c.names[k]);
    json += ",\"source\":";
    append_json_string(json, c.sources[k]);
    json += '}';
  }
  json += "],\"rhythm\":[],\"notes\":[";
  bool first = true;
  for (const std::string_view line : lines_of(c.diagnostics)) {
    if (!first) json += ',';
    first = false;
    append_json_string(json, line);
  }
  json += "],\"files\":{";
  if (c.written) {
    json += "\"ins\":\"" + base64(c.ins) + "\"";
  }
  json += "}}";
  return json;
}

}  // namespace
}  // namespace velqora::web

VELQORA_WEB_EXPORT char* velqora_web_convert(const std::uint8_t* dump,
                                             std::size_t dump_size,
                                             const char* file_name,
                                             std::size_t file_name_size,
                                             std::uint32_t options) {
  static_cast<void>(options);  // no option changes a file yet
  const velqora::byte_span bytes(dump, dump == nullptr ? 0 : dump_size);
  const std::string_view name(file_name,
                              file_name == nullptr ? 0 : file_name_size);
  const std::string json =
      velqora::web::to_json(velqora::web::convert(bytes, name));
  char* result = static_cast<char*>(std::malloc(json.size() + 1));
  if (result != nullptr) std::memcpy(result, json.c_str(), json.size() + 1);
  return result;
}

VELQORA_WEB_EXPORT void velqora_web_free(char* json) { std::free(json); }
