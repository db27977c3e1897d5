#include "carriers/sci/sound_resource.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <variant>
#include <vector>

#include "carriers/byte_order.h"
#include "carriers/sci/sound_driver.h"
#include "carriers/sierra_patches.h"

namespace velqora {
namespace {

constexpr std::uint16_t sci_division = 30;  // 60 ticks a second
constexpr std::uint32_t sci_tempo = 500000;
constexpr std::uint8_t mt32_device = 0x0C;
constexpr std::uint8_t digital_device = 0xF0;
constexpr std::uint8_t digital_channel = 0xFE;
constexpr std::uint8_t rhythm_channel = 9;
constexpr std::uint8_t control_channel = 15;
constexpr std::uint8_t no_channel = 0x10;  // a part that listens to none
// The parts' MIDI channels: 10 00 0D, 7 bits a byte.
constexpr std::uint32_t part_channels = 0x10 << 14 | 0x0D;
constexpr std::uint8_t sci0_digital_flag = 2;

song_entry with_outcome(song_entry::outcome what) {
  song_entry entry;
  entry.what = what;
  return entry;
}

song_entry damaged(std::string reason) {
  song_entry entry = with_outcome(song_entry::outcome::damaged);
  entry.reason = std::move(reason);
  return entry;
}

song fresh_song() {
  song out;
  out.division = sci_division;
  out.tempo = sci_tempo;
  return out;
}

// The entry for a song that was played: music when the MT-32 hears notes.
song_entry played(song&& music, bool digital) {
  if (!music.has_notes()) {
    return with_outcome(digital ? song_entry::outcome::digital
                                : song_entry::outcome::no_music);
  }
  song_entry entry;
  entry.music = std::move(music);
  return entry;
}

// An SCI0 resource: a header of `header` bytes (0x21: the digital flag and
// a voice count and play mask per channel; 0x11, the earliest: the flag
// and one byte per channel, device bits below, voices above), then one
// stream of events for every device, ended by FC. Nothing but the fault
// when the stream is damaged, so that the other header can be tried.
std::variant<song_entry, std::string> play_sci0(byte_span data,
                                                std::size_t header,
                                                const song_context& context) {
  if (data.size() < header) {
    return std::string("the sound's data end inside its header");
  }
  const bool early = header == 0x11;
  std::array<bool, 16> plays{};
  std::array<std::uint8_t, 9> parts{};
  for (std::uint8_t c = 0; c < 16; ++c) {
    const std::uint8_t mask = early ? data[1 + c] : data[2 + 2 * c];
    plays[c] =
        (mask & 0x01) != 0 || c == rhythm_channel || c == control_channel;
    if (c >= 1 && c <= 8) parts[c - 1] = mask & 0x01 ? c : no_channel;
  }
  const std::uint8_t rhythm_voices = early ? data[1 + 9] : data[1 + 2 * 9];
  parts[8] = rhythm_voices & 0x80 ? rhythm_channel : no_channel;

  song music = fresh_song();
  music.add_sysex(0, mt32_write(part_channels, parts));
  sci_mt32_driver driver(context, music, false);
  sci_event_cursor cursor(data.subspan(header));
  std::string fault;
  for (;;) {
    const auto event = cursor.next(fault);
    if (!event) return fault;
    if (event->what == sci_event::kind::end) {
      driver.finish(event->tick);
      break;
    }
    if (event->what == sci_event::kind::sysex) {
      driver.play_sysex(*event);
      continue;
    }
    const std::uint8_t channel = event->status & 0x0F;
    if (!plays[channel]) continue;
    // The earliest driver takes channels 1 to 9 only.
    const bool sent = !early || (channel >= 1 && channel <= 9);
    driver.play(*event,
                sent ? std::optional<std::uint8_t>(channel) : std::nullopt);
  }
  return played(std::move(music), data[0] == sci0_digital_flag);
}

struct track_channel {
  byte_span data;  // from its two header bytes
};

struct track {
  std::uint8_t device = 0;
  std::vector<track_channel> channels;
};

// Not a track list at all, as opposed to one that is damaged.
struct no_track_list {};

std::variant<std::vector<track>, std::string, no_track_list> read_track_list(
    byte_span data) {
  std::vector<track> tracks;
  std::vector<std::pair<std::size_t, std::size_t>> places;
  std::size_t at = 0;
  for (;;) {
    if (at >= data.size()) return no_track_list{};
    const std::uint8_t device = data[at++];
    if (device == 0xFF) break;
    track t{device, {}};
    for (;;) {
      if (at >= data.size()) return no_track_list{};
      if (data[at] == 0xFF) {
        ++at;
        break;
      }
      if (data.size() - at < 6) return no_track_list{};
      places.emplace_back(u16_at(data, at + 2), u16_at(data, at + 4));
      t.channels.push_back({});
      at += 6;
    }
    tracks.push_back(std::move(t));
  }
  if (tracks.empty() || places.empty()) return no_track_list{};
  std::size_t place = 0;
  for (track& t : tracks) {
    for (track_channel& channel : t.channels) {
      const auto [offset, size] = places[place++];
      // A digital track's entry holds the sound's priority, not a channel;
      // an empty channel is passed over, as the interpreter does.
      if (t.device == digital_device || size == 0) continue;
      if (offset < at) return no_track_list{};
      if (offset + size > data.size()) {
        return "a channel of the track for device " + hex_byte(t.device) +
               " runs past the end of the data";
      }
      channel.data = data.subspan(offset, size);
    }
  }
  return tracks;
}

// The MT-32 channel each song channel plays on, as the interpreter maps a
// track's channels (numbers and flags in track order): the rhythm channel
// stays on 9, a channel marked "do not remap" keeps its number, and the
// others take the highest free channels of 1 to 8, so that n of them land
// on 9 - n ... 8 in their order; a channel marked "do not map" or "start
// muted", or one left without a free channel, is not heard. A channel
// number the track gives twice is mapped once.
std::array<std::optional<std::uint8_t>, 16> channel_map(
    const std::vector<std::pair<std::uint8_t, std::uint8_t>>& numbers_flags) {
  constexpr std::uint8_t do_not_map = 0x1;
  constexpr std::uint8_t do_not_remap = 0x2;
  constexpr std::uint8_t start_muted = 0x4;
  std::array<std::optional<std::uint8_t>, 16> map{};
  std::array<bool, 16> seen{};
  std::array<bool, 16> taken{};
  std::vector<std::uint8_t> others;
  for (const auto& [number, flags] : numbers_flags) {
    if (seen[number]) continue;
    seen[number] = true;
    if (number == control_channel || (flags & (do_not_map | start_muted))) {
      continue;
    }
    if (number == rhythm_channel || (flags & do_not_remap)) {
      map[number] = number;
      taken[number] = true;
    } else {
      others.push_back(number);
    }
  }
  std::vector<std::uint8_t> free_channels;
  for (std::uint8_t c = 1; c <= 8; ++c) {
    if (!taken[c]) free_channels.push_back(c);
  }
  const std::size_t first = free_channels.size() > others.size()
                                ? free_channels.size() - others.size()
                                : 0;
  for (std::size_t i = 0; i < others.size(); ++i) {
    if (first + i < free_channels.size()) {
      map[others[i]] = free_channels[first + i];
    }
  }
  return map;
}

song_entry play_tracks(const std::vector<track>& tracks,
                       const song_context& context) {
  bool digital = false;
  const track* mt32 = nullptr;
  for (const track& t : tracks) {
    if (t.device == digital_device) digital = true;
    for (const track_channel& c : t.channels) {
      if (!c.data.empty() && c.data[0] == digital_channel) digital = true;
    }
    if (t.device == mt32_device && !mt32) mt32 = &t;
  }
  if (!mt32) {
    return with_outcome(digital ? song_entry::outcome::digital
                                : song_entry::outcome::no_music);
  }
  std::vector<std::pair<std::uint8_t, std::uint8_t>> numbers_flags;
  std::vector<sci_event_cursor> cursors;
  for (const track_channel& c : mt32->channels) {
    if (c.data.empty() || c.data[0] == digital_channel) continue;
    if (c.data.size() < 2) {
      return damaged("a channel of the MT-32 track ends inside its header");
    }
    numbers_flags.emplace_back(c.data[0] & 0x0F, c.data[0] >> 4);
    cursors.emplace_back(c.data.subspan(2));
  }
  const auto channels = channel_map(numbers_flags);

  song music = fresh_song();
  sci_mt32_driver driver(context, music, true);
  std::vector<std::optional<sci_event>> pending(cursors.size());
  std::string fault;
  const auto advance = [&](std::size_t i) {
    pending[i] = cursors[i].next(fault);
    if (!pending[i]) {
      fault = "channel " + std::to_string(numbers_flags[i].first) +
              " of the MT-32 track: " + fault;
    }
    return pending[i].has_value();
  };
  for (std::size_t i = 0; i < cursors.size(); ++i) {
    if (!advance(i)) return damaged(fault);
  }
  for (;;) {
    std::optional<std::size_t> due;
    for (std::size_t i = 0; i < pending.size(); ++i) {
      if (pending[i]->what == sci_event::kind::end) continue;
      if (!due || pending[i]->tick < pending[*due]->tick) due = i;
    }
    if (!due) break;
    const sci_event& event = *pending[*due];
    if (event.what == sci_event::kind::sysex) {
      driver.play_sysex(event);
    } else {
      driver.play(event, channels[event.status & 0x0F]);
    }
    if (!advance(*due)) return damaged(fault);
  }
  std::uint64_t end = 0;
  for (const auto& last : pending) end = std::max(end, last->tick);
  driver.finish(end);
  return played(std::move(music), digital);
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<unsigned> number_in(std::string_view digits) {
  unsigned number = 0;
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return number;
}

// The offsets of the classic patch layout's reverb data, past its header.
constexpr std::size_t reverb_data = 74;
constexpr std::size_t reverb_entries = 11;

}  // namespace

song_entry read_sound_resource(byte_span resource,
                               const song_context& context) {
  auto list = read_track_list(resource);
  if (const auto* tracks = std::get_if<std::vector<track>>(&list)) {
    return play_tracks(*tracks, context);
  }
  auto late = play_sci0(resource, 0x21, context);
  if (auto* entry = std::get_if<song_entry>(&late)) return std::move(*entry);
  auto early = play_sci0(resource, 0x11, context);
  if (auto* entry = std::get_if<song_entry>(&early)) return std::move(*entry);
  if (const auto* fault = std::get_if<std::string>(&list)) {
    return damaged(*fault);
  }
  return damaged(std::get<std::string>(late));
}

std::optional<unsigned> sound_file_number(std::string_view file_name,
                                          byte_span file) {
  if (file.size() < 2 || (file[0] & 0x7F) != 4 ||
      2 + std::size_t{file[1]} > file.size()) {
    return std::nullopt;
  }
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view stem = file_name.substr(0, dot);
  const std::string_view extension = file_name.substr(dot + 1);
  if (equal_ignoring_case(stem, "sound")) return number_in(extension);
  if (equal_ignoring_case(extension, "snd")) return number_in(stem);
  return std::nullopt;
}

byte_span sound_file_data(byte_span file) {
  if (file.size() < 2) return {};
  return file.subspan(std::min(file.size(), 2 + std::size_t{file[1]}));
}

std::optional<sci_reverb_table> patch_reverb_table(byte_span patch_data) {
  // The later layout: its tables, a length, a MIDI stream that fills the
  // rest, or more than the classic layout can hold.
  constexpr std::size_t gm_stream = 1153 + 2;
  const bool gm = patch_data.size() >= gm_stream &&
                  (patch_data.size() > largest_classic_patch - 2 + 1 ||
                   gm_stream + u16_at(patch_data, 1153) == patch_data.size());
  if (gm || read_patch_data(patch_data).carried.damage) return std::nullopt;
  // Stored column by column: every entry's mode, then times, then levels.
  sci_reverb_table table{};
  for (std::size_t i = 0; i < reverb_entries; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      table[i][j] = patch_data[reverb_data + j * reverb_entries + i];
    }
  }
  return table;
}

}  // namespace velqora
