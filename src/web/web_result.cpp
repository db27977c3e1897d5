/*
 * Turns one recognised input, or a refusal, into the JSON text handed to the page, built by
 * appending to a single string from front to back. result_json drives it: a refusal takes its
 * reason from the console text and returns early, while an accepted input goes through title,
 * bank, notes, set-up plan and files in that order. Both ways share the recording_channels that
 * earlier stages wrote to, and both end with the same table of formats. The small append helpers
 * place their own commas, so each depends on what already stands before it.
 */
#include "web/web_result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bank/read_bank.h"
#include "bank/shown_names.h"
#include "dump/bank_title.h"
#include "writers/formats.h"
#include "writers/json_text.h"
#include "writers/setup_schedule.h"

namespace velqora::web {
namespace {

// Views into `text`, which must outlive them. A final line feed opens no further line, but an
// empty line between two others is kept: "a\n\nb\n" gives "a", "" and "b". Empty text gives no
// lines at all.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    // Without this stop, npos + 1 would wrap to 0, nothing would be removed and the loop would
    // never end.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Adds one member to an object still open at the end of `json`. The key goes in unescaped, so it
// must hold no quote, backslash or control character; base64 text needs no escaping either.
void append_file(std::string& json, std::string_view key,
                 std::string_view bytes) {
  // Only the first member directly follows the opening brace, so this test stands in for a flag
  // shared between calls. `json` must not be empty.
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
    // The same test decides in result_json whether a "_drums" file is added.
    json += format.write_with_drums != nullptr ? "true" : "false";
    json += ",\"setup\":";
    json += format.writes_setup ? "true" : "false";
    json += '}';
  }
  json += ']';
}

// A part's receive channel as MIDI numbers it, or null for none.
std::string channel_json(std::uint8_t channel) {
  // Channels 0 to 15 become 1 to 16, so 9 gives "10"; 16 and above give null.
  return channel < 16 ? std::to_string(channel + 1) : "null";
}

// When each message of the set-up leaves, and the channels the play
// buttons use: the page paces its send by this alone.
void append_send_plan(std::string& json, const bank& names, bool has_setup) {
  // Opens with a comma, so a finished member must precede it. Without a set-up the list stays
  // empty and end_ms 0, but the channels are still given from the bank.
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

}  // namespace

// Each three bytes make a 24-bit group, cut into four 6-bit digits. A lone "M" (0x4D) makes the
// group 0x4D0000, whose digits 19 and 16 are "TQ", padded to "TQ==".
std::string base64(std::string_view bytes) {
  static constexpr char digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  const auto at = [&](std::size_t i) -> std::uint32_t {
    // Past the end reads as 0, filling up the last group. The cast keeps a byte of 0x80 or more
    // from being sign-extended over its neighbours' bits.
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

// `kept`, when given, receives the bank for later song calls; a refusal leaves it untouched.
std::string result_json(const std::optional<carried_input>& input,
                        std::string_view title_name, recording_channels& out,
                        bool folder, bank* kept,
                        std::vector<listed_song> songs) {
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
    // The members of an accepted result are all present but empty, so a reader finds the same
    // shape either way.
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
  // The title and the bank are both made with `out` before its diagnostics are turned into notes
  // below; notes taken earlier would lack whatever these two steps report.
  bank names = read_bank(*input, std::move(title), out);
  // The JSON file lists the input's songs, as the command line's does.
  names.songs = std::move(songs);
  // Copied rather than moved, since the rest of this function still reads `names`; taken after the
  // songs are in, so the kept bank lists them too.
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
    // Keys without a name are skipped, so the index cannot tell whether a comma is due, as it does
    // for the patches; first_key does.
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
    // Only the summary's first line is used, so a summary must never be empty: front() needs at
    // least one line.
    append_json_string(json, lines_of(format.summary(names)).front());
  }
  json += "},\"setup_refusal\":";
  append_json_string(json, has_setup ? "" : no_setup_reason);
  append_send_plan(json, names, has_setup);
  json += ",\"files\":{";
  for (const names_format& format : names_formats()) {
    // Formats of names are written even without a set-up; only those that are the set-up itself
    // are left out.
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

std::string refusal_json(std::string_view reason) {
  std::string json = "{\"status\":\"refused\",\"error\":";
  append_json_string(json, reason);
  return json + "}";
}

}  // namespace velqora::web
