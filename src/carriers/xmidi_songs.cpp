#include "carriers/xmidi_songs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "carriers/byte_order.h"
#include "carriers/xmidi.h"
#include "carriers/xmidi_song_events.h"

namespace velqora {
namespace {

constexpr std::size_t chunk_header_size = 8;
constexpr std::size_t form_header_size = chunk_header_size + 4;

// Where one FORM XMID is, and the events it plays: its first EVNT chunk's
// data, cut where its container or the file ends.
struct song_place {
  std::size_t form = 0;
  bool has_events = false;
  std::size_t events = 0;
  std::size_t events_end = 0;
};

// A chunk whose children the walk reads: [.., end) holds them, and the walk
// goes on at `resume` when they are read. Nesting lives in a list rather
// than in calls, so that no file can make the walk run out of stack.
struct container {
  std::size_t end = 0;
  std::size_t resume = 0;
  bool song = false;
};

// Whether the chunk [chunk, end) is an `id` chunk of form type `type`.
bool is_form(byte_span file, std::size_t chunk, std::size_t end,
             const char (&id)[5], const char (&type)[5]) {
  return end - chunk >= form_header_size && has_id(file, chunk, id) &&
         has_id(file, chunk + chunk_header_size, type);
}

// Every FORM XMID in file order, within the file, a FORM XDIR or a CAT
// XMID, as the set-up reading finds them (read_xmidi).
std::vector<song_place> find_songs(byte_span file) {
  std::vector<song_place> songs;
  std::vector<container> open = {{file.size(), file.size(), false}};
  std::size_t position = 0;
  while (!open.empty()) {
    const container parent = open.back();
    if (position >= parent.end) {
      position = parent.resume;
      open.pop_back();
      continue;
    }
    const std::size_t chunk = position;
    if (parent.end - chunk < chunk_header_size) {
      position = parent.end;
      continue;
    }
    const std::uint64_t declared_end =
        chunk + chunk_header_size +
        std::uint64_t{big_endian_u32_at(file, chunk + 4)};
    const auto end = static_cast<std::size_t>(
        std::min<std::uint64_t>(declared_end, parent.end));
    // An odd chunk is followed by a pad byte, unless it is cut short.
    position = end + ((declared_end - chunk) % 2 == 1 && end == declared_end &&
                      end < parent.end);
    if (parent.song) {
      song_place& place = songs.back();
      if (!place.has_events && has_id(file, chunk, "EVNT")) {
        place = {place.form, true, chunk + chunk_header_size, end};
      }
      continue;
    }
    const bool song = is_form(file, chunk, end, "FORM", "XMID");
    if (song) songs.push_back({chunk, false, 0, 0});
    if (song || is_form(file, chunk, end, "FORM", "XDIR") ||
        is_form(file, chunk, end, "CAT ", "XMID")) {
      open.push_back({end, position, song});
      position = chunk + form_header_size;
    }
  }
  return songs;
}

std::string hex_offset(std::size_t offset) {
  constexpr std::string_view digits = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), digits[offset % 16]);
    offset /= 16;
  } while (offset != 0);
  return "0x" + text;
}

// The file's name without its folders and its extension.
std::string_view stem_of(std::string_view file_name) {
  const std::size_t slash = file_name.find_last_of("/\\");
  if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
  const std::size_t dot = file_name.rfind('.');
  if (dot != std::string_view::npos && dot > 0)
    file_name = file_name.substr(0, dot);
  return file_name;
}

std::string two_digits(std::size_t number) {
  // Appended rather than added: GCC 12 at -O3 warns, wrongly, of a
  // restrict overlap in the sum of a literal and a string.
  std::string out = number < 10 ? "0" : "";
  out += std::to_string(number);
  return out;
}

song_entry read_song(byte_span file, const song_place& place) {
  song_entry entry;
  if (!place.has_events) {
    entry.what = song_entry::outcome::damaged;
    entry.reason = "has no EVNT chunk at offset " + hex_offset(place.form);
    return entry;
  }
  if (auto fault = play_xmidi_events(file, place.events, place.events_end,
                                     entry.music)) {
    entry.what = song_entry::outcome::damaged;
    entry.reason = fault->what + " at offset " + hex_offset(fault->offset);
    entry.music = song{};
  } else if (!entry.music.has_notes()) {
    entry.what = song_entry::outcome::no_music;
    entry.music = song{};
  }
  return entry;
}

}  // namespace

void read_xmidi_songs(std::string_view file_name, byte_span file,
                      song_sink& sink) {
  if (!is_xmidi(file)) return;
  const std::vector<song_place> songs = find_songs(file);
  const bool bare = songs.size() == 1 && songs.front().form == 0;
  const std::string stem(stem_of(file_name));
  for (std::size_t i = 0; i < songs.size(); ++i) {
    song_entry entry = read_song(file, songs[i]);
    entry.name = bare ? stem : stem + " " + two_digits(i);
    entry.source = std::string(file_name);
    if (!bare) entry.source += ", song " + std::to_string(i);
    sink.take(std::move(entry));
  }
}

}  // namespace velqora
