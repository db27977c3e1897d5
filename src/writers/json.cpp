/*
 * Writes the whole bank as indented JSON: title, patches, rhythm keys, channels and songs. The
 * helpers return fragments, and write_bank_json joins them line by line and places the commas
 * between entries. JSON allows no comma after the last entry, so each loop has to know which entry
 * that is, also where slots are skipped.
 */
#include "writers/json.h"

#include <string_view>

#include "bank/shown_names.h"
#include "bank/text_lines.h"
#include "dump/rhythm_setup.h"
#include "writers/json_text.h"
#include "writers/song_midi.h"

namespace velqora {
namespace {

std::string json_string(std::string_view raw) {
  std::string out;
  append_json_string(out, raw);
  return out;
}

// The rhythm case leaves the switch to share the final return, which a value outside the
// enumeration would reach too.
std::string_view kind_name(name_source::kind kind) {
  switch (kind) {
    case name_source::kind::group_a:
      return "group_a";
    case name_source::kind::group_b:
      return "group_b";
    case name_source::kind::memory:
      return "memory";
    case name_source::kind::rhythm:
      break;
  }
  return "rhythm";
}

// "name", "readable" and "source" of one entry.
std::string entry_fields(std::string_view name, std::string_view readable,
                         const name_source& source) {
  // The fragment has no outer braces, because the caller puts its own fields before it and closes
  // the object. The number is stored from 0 and written from 1. The label goes between the quotes
  // as it is, so source_label must return text that needs no escaping.
  return "\"name\": " + json_string(name) +
         ", \"readable\": " + json_string(readable) +
         ", \"source\": {\"kind\": \"" + std::string(kind_name(source.from)) +
         "\", \"number\": " + std::to_string(source.number + 1) +
         ", \"label\": \"" + source_label(source) + "\"}";
}

// A MIDI channel 1 to 16, or null for a part that listens on none.
std::string channel(std::uint8_t value) {
  // Channels are stored from 0: 9 is written as 10.
  return value < 16 ? std::to_string(value + 1) : "null";
}

std::string hex_bytes(std::string_view bytes) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * bytes.size());
  for (const char b : bytes) {
    // Without the cast a byte of 0x80 or more could be negative where char is signed, and index
    // outside the table. The byte 0x4D gives "4d".
    out.push_back(hex[static_cast<unsigned char>(b) >> 4]);
    out.push_back(hex[static_cast<unsigned char>(b) & 0xF]);
  }
  return out;
}

std::string_view outcome_name(song_entry::outcome what) {
  switch (what) {
    case song_entry::outcome::music:
      break;
    case song_entry::outcome::no_music:
      return "no music";
    case song_entry::outcome::digital:
      return "digital";
    case song_entry::outcome::damaged:
      return "damaged";
  }
  return "music";
}

std::string number_array(const std::vector<unsigned>& numbers) {
  std::string out = "[";
  for (const unsigned n : numbers) {
    // A size above 1 means that a number already follows the bracket: 1 and 10 give "[1, 10]", and
    // no numbers give "[]".
    if (out.size() > 1) out += ", ";
    out += std::to_string(n);
  }
  return out + "]";
}

// One song of the "songs" array, on one line.
std::string song_object(const listed_song& song) {
  std::string out = "{\"file\": " + json_string(song.file) +
                    ", \"source\": " + json_string(song.source) +
                    ", \"outcome\": \"" + std::string(outcome_name(song.what)) +
                    "\"";
  // Only a damaged song has this field, so a reader has to take it as optional.
  if (song.what == song_entry::outcome::damaged) {
    out += ", \"reason\": " + json_string(song.reason);
  }
  out += ", \"written\": ";
  out += song.written() ? "true" : "false";
  out += ", \"length_ms\": " + std::to_string(song.length_ms) +
         ", \"length\": \"" + song_length_text(song.length_ms) +
         "\", \"channels\": " + number_array(song.channels) +
         ", \"programs\": " + number_array(song.programs) + "}";
  return out;
}

}  // namespace

std::string write_bank_json(const bank& names) {
  std::string text;
  text.reserve(24 * 1024);
  line(text, "{");
  line(text, "  \"format\": \"velqora-bank\",");
  line(text, "  \"version\": 1,");
  // The hex form keeps the title's exact bytes, which the readable text beside it need not do.
  line(text, "  \"title\": {\"hex\": \"", hex_bytes(names.title),
       "\", \"text\": ", json_string(readable_text(names.title)), "},");
  line(text, "  \"patches\": [");
  for (std::size_t k = 0; k < names.patches.size(); ++k) {
    const named_patch& patch = names.patches[k];
    line(text, "    {\"program\": ", std::to_string(k), ", ",
         entry_fields(patch.text(), readable_patch_name(patch), patch.source),
         k + 1 < names.patches.size() ? "}," : "}");
  }
  line(text, "  ],");
  // The highest filled slot, needed to place the commas. The size itself, which is no valid slot,
  // stands for no keys at all.
  std::size_t last_key = names.rhythm_keys.size();
  for (std::size_t k = 0; k < names.rhythm_keys.size(); ++k) {
    if (names.rhythm_keys[k]) last_key = k;
  }
  if (last_key == names.rhythm_keys.size()) {
    line(text, "  \"rhythm_keys\": [],");
  } else {
    line(text, "  \"rhythm_keys\": [");
    // With slots 0 and 2 filled, slot 0 ends in a comma, slot 1 writes nothing and slot 2 closes
    // without one. Judging by the array's size instead would leave a comma after the last key.
    for (std::size_t k = 0; k <= last_key; ++k) {
      if (const auto& key = names.rhythm_keys[k]) {
        line(text, "    {\"key\": ", std::to_string(first_rhythm_key + k), ", ",
             entry_fields(key->name.text(), readable_text(key->name.text()),
                          key->source),
             k < last_key ? "}," : "}");
      }
    }
    line(text, "  ],");
  }
  std::string parts;
  for (const std::uint8_t part : names.channels.parts) {
    // An empty string reliably means the first part, as channel() returns at least one character,
    // "null" included.
    if (!parts.empty()) parts += ", ";
    parts += channel(part);
  }
  line(text, "  \"channels\": {\"parts\": [", parts,
       "], \"rhythm\": ", channel(names.channels.rhythm), "},");
  // The last member of the object, so neither form has a comma after its closing bracket.
  if (names.songs.empty()) {
    line(text, "  \"songs\": []");
  } else {
    line(text, "  \"songs\": [");
    for (std::size_t k = 0; k < names.songs.size(); ++k) {
      line(text, "    ", song_object(names.songs[k]),
           k + 1 < names.songs.size() ? "," : "");
    }
    line(text, "  ]");
  }
  line(text, "}");
  return text;
}

}  // namespace velqora
