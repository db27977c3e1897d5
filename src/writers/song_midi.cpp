/*
 * Writes a song as a format 1 MIDI file that sends the set-up first, and sums up a song's length,
 * channels and programs. The set-up's messages are gathered with their times and put in the first
 * track, and the song's events then start at the tick where the set-up ends. SysEx, markers and
 * tempos stay in that first track, while channel messages go to one track for each channel used. A
 * track_writer turns absolute ticks into deltas and appends its chunk to the file when it is
 * ended.
 */
#include "writers/song_midi.h"

#include <algorithm>
#include <array>
#include <optional>

#include "bank/shown_names.h"
#include "writers/midi_bytes.h"
#include "writers/setup_messages.h"
#include "writers/setup_schedule.h"

namespace velqora {
namespace {

// The largest tempo three bytes hold, in microseconds a quarter.
constexpr std::uint64_t largest_tempo = 0xFFFFFF;
constexpr std::size_t channel_count = 16;
constexpr std::uint64_t longest_delta = 0x0FFFFFFF;

// One MTrk's events, each at an absolute tick that never goes back.
class track_writer {
 public:
  // A tick must not be below now_: the difference is unsigned and would wrap to a huge delta.
  void event(std::uint64_t tick, std::initializer_list<std::uint8_t> head,
             byte_span rest = {}) {
    // A delta time has four bytes at most: a longer silence (days, in a
    // song that says so) is bridged by empty text events.
    while (tick - now_ > longest_delta) {
      // A gap of 0x10000000 ticks takes one empty text event after 0x0FFFFFFF ticks, which leaves
      // a delta of 1 for the event itself.
      append_quantity(events_, longest_delta);
      events_.append("\xFF\x01\x00", 3);
      now_ += longest_delta;
    }
    append_quantity(events_, tick - now_);
    now_ = tick;
    for (const std::uint8_t byte : head)
      events_.push_back(static_cast<char>(byte));
    events_.append(rest.begin(), rest.end());
  }

  // An event of its kind byte(s), a length and the bytes.
  void sized(std::uint64_t tick, std::initializer_list<std::uint8_t> head,
             byte_span bytes) {
    event(tick, head);
    append_quantity(events_, bytes.size());
    events_.append(bytes.begin(), bytes.end());
  }

  void name(std::string_view text) {
    sized(0, {0xFF, 0x03},
          byte_span(reinterpret_cast<const std::uint8_t*>(text.data()),
                    text.size()));
  }

  void tempo(std::uint64_t tick, std::uint32_t microseconds) {
    std::array<std::uint8_t, 3> bytes{};
    for (std::size_t i = 0; i < 3; ++i) {
      // The most significant byte comes first: 500,000 is 0x07A120 and gives 07 A1 20. Bits above
      // the lowest 24 are dropped.
      bytes[i] = static_cast<std::uint8_t>(microseconds >> (8 * (2 - i)));
    }
    sized(tick, {0xFF, 0x51}, bytes);
  }

  // A whole F0 ... F7 message as one event: F0, its length, the rest.
  void sysex(std::uint64_t tick, byte_span message) {
    sized(tick, {0xF0}, message.subspan(1));
  }

  void end(std::uint64_t tick, std::string& file) {
    // The max keeps the end from standing before the last event. The chunk is copied to the file
    // here, so events added afterwards would not reach it.
    event(std::max(tick, now_), {0xFF, 0x2F, 0x00});
    file.append("MTrk", 4);
    append_big_endian(file, events_.size(), 4);
    file += events_;
  }

 private:
  std::string events_;
  std::uint64_t now_ = 0;
};

std::uint8_t channel_of(byte_span message) { return message[0] & 0x0F; }
bool is_program_change(byte_span message) {
  return (message[0] & 0xF0) == 0xC0 && message.size() == 2;
}

// What the channel tracks are named after.
struct channel_use {
  bool used = false;
  std::optional<std::uint8_t> program;
};

std::array<channel_use, channel_count> channel_uses(const song& music) {
  std::array<channel_use, channel_count> uses{};
  for (const song_event& event : music.events) {
    if (event.what != song_event::kind::channel) continue;
    const byte_span message = music.bytes(event);
    channel_use& use = uses[channel_of(message)];
    use.used = true;
    // Only the first program change counts; later ones do not alter the track's name.
    if (!use.program && is_program_change(message)) use.program = message[1];
  }
  return uses;
}

std::string channel_track_name(const bank& names, std::size_t channel,
                               const channel_use& use) {
  std::string text = "Ch " + std::to_string(channel + 1);
  // A program change takes precedence over the rhythm name, so a rhythm channel that has one is
  // named after that patch.
  if (use.program) {
    text += ": " + readable_patch_name(names.patches[*use.program]);
  } else if (channel == names.channels.rhythm) {
    text += ": Rhythm";
  }
  return text;
}

}  // namespace

timed_setup time_setup(const bank& names) {
  timed_setup setup;
  setup.holds_data = names.setup.holds_data();
  if (!setup.holds_data) return setup;
  setup.end_ms = for_each_timed_setup_message(
      names, [&](const setup_message& message, std::uint64_t time_ms) {
        const byte_span bytes = message.bytes();
        // The bytes are copied because the span points into the message's own storage, which need
        // not outlive this call.
        setup.messages.push_back({time_ms, {bytes.begin(), bytes.end()}});
      });
  return setup;
}

std::string write_song_midi(const bank& names, std::string_view song_name,
                            const song& music) {
  // Times the set-up anew on each call; the overload below takes one already timed, so several
  // songs can share it.
  return write_song_midi(names, time_setup(names), song_name, music);
}

std::string write_song_midi(const bank& names, const timed_setup& setup,
                            std::string_view song_name, const song& music) {
  std::string file;
  const std::uint64_t division = music.division;
  // Taking the last event's tick relies on the events being in tick order. The later of it and
  // end_tick is used, so that no event falls past the end of the tracks.
  const std::uint64_t song_end = std::max(
      music.end_tick, music.events.empty() ? 0 : music.events.back().tick);
  const auto uses = channel_uses(music);
  // The header's count must match the chunks written below: the first track and one for each used
  // channel.
  const std::size_t tracks =
      1 + static_cast<std::size_t>(
              std::count_if(uses.begin(), uses.end(),
                            [](const channel_use& use) { return use.used; }));

  file.append("MThd", 4);
  append_big_endian(file, 6, 4);
  append_big_endian(file, 1, 2);
  append_big_endian(file, tracks, 2);
  append_big_endian(file, division, 2);

  track_writer first;
  first.name(song_name);
  std::uint64_t start = 0;
  if (setup.holds_data) {
    // A tick a millisecond, or half of one where that tempo would not fit.
    const std::uint64_t ticks_per_ms = division * 1000 > largest_tempo ? 2 : 1;
    // A quarter of `division` ticks that lasts division * 1000 µs makes a tick 1 ms: 480 gives
    // 480,000. For 20,000 the product is above largest_tempo, so the tempo is 10,000,000 and a
    // tick is half a millisecond.
    first.tempo(0, static_cast<std::uint32_t>(division * 1000 / ticks_per_ms));
    for (const timed_setup::message& message : setup.messages) {
      first.sysex(message.time_ms * ticks_per_ms, message.bytes);
    }
    start = setup.end_ms * ticks_per_ms;
  }
  // Replaces the set-up's own tempo, at which the song would otherwise begin. Without a set-up,
  // start is 0 and this is the first tempo.
  first.tempo(start, music.tempo);
  for (const song_event& event : music.events) {
    const byte_span bytes = music.bytes(event);
    const std::uint64_t tick = start + event.tick;
    switch (event.what) {
      case song_event::kind::channel:
        break;
      case song_event::kind::sysex:
        first.sysex(tick, bytes);
        break;
      case song_event::kind::marker:
        first.sized(tick, {0xFF, 0x06}, bytes);
        break;
      case song_event::kind::tempo:
        first.sized(tick, {0xFF, 0x51}, bytes);
        break;
    }
  }
  const std::uint64_t end = start + song_end;
  first.end(end, file);

  for (std::size_t channel = 0; channel < channel_count; ++channel) {
    if (!uses[channel].used) continue;
    track_writer track;
    track.name(channel_track_name(names, channel, uses[channel]));
    for (const song_event& event : music.events) {
      if (event.what != song_event::kind::channel) continue;
      const byte_span bytes = music.bytes(event);
      if (channel_of(bytes) != channel) continue;
      // The message brings its own status byte, so the head is empty. The first event's delta also
      // spans the set-up.
      track.event(start + event.tick, {}, bytes);
    }
    track.end(end, file);
  }
  return file;
}

song_summary summarize_song(const song& music) {
  song_summary summary;
  // Microseconds times the division, exact until the one division at the
  // end.
  std::uint64_t scaled_us = 0;
  std::uint64_t tick = 0;
  std::uint64_t tempo = music.tempo;
  std::array<bool, channel_count> channels{};
  std::array<bool, 128> programs{};
  for (const song_event& event : music.events) {
    const byte_span bytes = music.bytes(event);
    if (event.what == song_event::kind::tempo && bytes.size() == 3) {
      // The ticks up to a change ran at the tempo before it. With division 480, 960 ticks at
      // 500,000 and 960 at 250,000 sum to 720,000,000, which makes 1500 ms.
      scaled_us += (event.tick - tick) * tempo;
      tick = event.tick;
      tempo = std::uint64_t{bytes[0]} << 16 | bytes[1] << 8 | bytes[2];
    } else if (event.what == song_event::kind::channel) {
      channels[channel_of(bytes)] = true;
      // Programs are listed once each in order of first use, numbered from 1.
      if (is_program_change(bytes) && !programs[bytes[1] & 0x7F]) {
        programs[bytes[1] & 0x7F] = true;
        summary.programs.push_back((bytes[1] & 0x7Fu) + 1);
      }
    }
  }
  // The max keeps the unsigned difference at 0 when end_tick lies before the last tempo change.
  scaled_us += (std::max(music.end_tick, tick) - tick) * tempo;
  if (music.division > 0) {
    summary.length_ms = scaled_us / (std::uint64_t{music.division} * 1000);
  }
  for (unsigned c = 0; c < channel_count; ++c) {
    if (channels[c]) summary.channels.push_back(c + 1);
  }
  return summary;
}

// Part seconds are cut off and minutes run on past 59: 125,999 ms gives "2:05" and 3,600,000 ms
// gives "60:00".
std::string song_length_text(std::uint64_t length_ms) {
  const std::uint64_t seconds = length_ms / 1000;
  std::string text = std::to_string(seconds / 60) + ":";
  if (seconds % 60 < 10) text += '0';
  return text + std::to_string(seconds % 60);
}

}  // namespace velqora
