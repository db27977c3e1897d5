#include "writers/listing.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "bank/shown_names.h"
#include "dump/rhythm_setup.h"
#include "writers/song_midi.h"

namespace velqora {
namespace {

// Wide enough for a name of 10 characters and for a placeholder such as
// "(M12 empty)", with a space to spare.
constexpr std::size_t name_width = 12;

// The characters of UTF-8 text.
std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

// `text` (UTF-8) followed by spaces up to `width` characters.
std::string padded(std::string_view text, std::size_t width) {
  const std::size_t count = characters(text);
  std::string out(text);
  if (count < width) out.append(width - count, ' ');
  return out;
}

// A number wider than `width` is written in full; the test keeps the unsigned subtraction from
// wrapping.
std::string right_aligned(std::size_t number, std::size_t width) {
  const std::string digits = std::to_string(number);
  return std::string(width > digits.size() ? width - digits.size() : 0, ' ') +
         digits;
}

// Numbers in ascending order, a run of three or more as its first and last:
// "2-9, 11"; "-" for none.
std::string number_runs(std::vector<unsigned> numbers) {
  if (numbers.empty()) return "-";
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::string text;
  for (std::size_t k = 0; k < numbers.size();) {
    std::size_t last = k;
    while (last + 1 < numbers.size() &&
           numbers[last + 1] == numbers[last] + 1) {
      ++last;
    }
    if (!text.empty()) text += ", ";
    text += std::to_string(numbers[k]);
    if (last >= k + 2) {
      text += '-';
      text += std::to_string(numbers[last]);
      k = last + 1;
    } else {
      ++k;
    }
  }
  return text;
}

// The songs' table: a column each for the file, the length, the channels and
// the programs, as wide as its widest entry, then where the song came from;
// a song that is not written says why after its source.
std::string song_table(const std::vector<listed_song>& songs) {
  struct row {
    std::string file, length, channels, programs, source;
  };
  std::vector<row> rows;
  rows.push_back({"Song", "Length", "Channels", "Programs", "Source"});
  for (const listed_song& song : songs) {
    if (song.written()) {
      rows.push_back({song.file, song_length_text(song.length_ms),
                      number_runs(song.channels), number_runs(song.programs),
                      song.source});
    } else {
      rows.push_back(
          {song.file, "", "", "",
           song.source + ": " + unwritten_reason(song) + ": not written"});
    }
  }
  std::size_t file = 0, length = 0, channels = 0, programs = 0;
  for (const row& r : rows) {
    file = std::max(file, characters(r.file));
    length = std::max(length, r.length.size());
    channels = std::max(channels, r.channels.size());
    programs = std::max(programs, r.programs.size());
  }
  std::string text;
  for (const row& r : rows) {
    text += padded(r.file, file) + "  " +
            std::string(length - r.length.size(), ' ') + r.length + "  " +
            padded(r.channels, channels) + "  " + padded(r.programs, programs) +
            "  " + r.source + "\n";
  }
  return text;
}

}  // namespace

std::string bank_listing(const bank& names) {
  std::string text = "Title: " + readable_title(names.title) + "\n\n";
  text += "Program  " + padded("Name", name_width) + " Timbre\n";
  for (std::size_t k = 0; k < names.patches.size(); ++k) {
    const named_patch& patch = names.patches[k];
    text += right_aligned(k, 7) + "  " +
            padded(readable_patch_name(patch), name_width) + " " +
            source_description(patch.source) + "\n";
  }
  text += "\nKey  " + padded("Name", name_width) + " Timbre\n";
  bool any = false;
  for (std::size_t k = 0; k < names.rhythm_keys.size(); ++k) {
    if (const auto& key = names.rhythm_keys[k]) {
      any = true;
      text += right_aligned(first_rhythm_key + k, 3) + "  " +
              padded(readable_text(key->name.text()), name_width) + " " +
              source_description(key->source) + "\n";
    }
  }
  if (!any) text += "(no rhythm key has a name)\n";
  if (!names.songs.empty()) {
    text += '\n';
    text += song_table(names.songs);
  }
  return text;
}

}  // namespace velqora
