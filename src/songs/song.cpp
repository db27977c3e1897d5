/*
 * Keeps a song as small event records over one shared byte buffer: add copies each message to the
 * end of data and records its place, and the other add functions go through it. Records refer to
 * bytes by offset, so they stay good when data reallocates but not if bytes are removed before
 * them.
 */
#include "songs/song.h"

#include <algorithm>

namespace velqora {

void song::add(std::uint64_t tick, song_event::kind what,
               std::span<const std::uint8_t> bytes) {
  song_event event;
  event.tick = tick;
  event.what = what;
  // Read before the insert, so it marks the first new byte: with 3 bytes held, a two-byte message
  // gets offset 3, size 2.
  event.offset = static_cast<std::uint32_t>(data.size());
  event.size = static_cast<std::uint32_t>(bytes.size());
  data.insert(data.end(), bytes.begin(), bytes.end());
  events.push_back(event);
  end_tick = std::max(end_tick, tick);
}

void song::add_channel(std::uint64_t tick, std::uint8_t status,
                       std::uint8_t first, std::uint8_t second) {
  const std::uint8_t message[] = {status, first, second};
  add(tick, song_event::kind::channel, message);
}

void song::add_channel(std::uint64_t tick, std::uint8_t status,
                       std::uint8_t first) {
  const std::uint8_t message[] = {status, first};
  add(tick, song_event::kind::channel, message);
}

void song::add_marker(std::uint64_t tick, std::string_view text) {
  add(tick, song_event::kind::marker,
      std::span(reinterpret_cast<const std::uint8_t*>(text.data()),
                text.size()));
}

// The size is tested first, so byte 4 is read only if present; a write with one data byte is 11
// long and is kept.
bool song::add_sysex(std::uint64_t tick,
                     std::span<const std::uint8_t> message) {
  // F0 41 dev 16 12 a a a sum F7: a DT1 to the MT-32 with an address and no
  // data.
  const bool data_less_write = message.size() <= 10 && message.size() >= 5 &&
                               message[1] == 0x41 && message[3] == 0x16 &&
                               message[4] == 0x12;
  if (data_less_write) return false;
  add(tick, song_event::kind::sysex, message);
  return true;
}

bool song::has_notes() const {
  return std::any_of(events.begin(), events.end(), [&](const song_event& e) {
    if (e.what != song_event::kind::channel) return false;
    const auto b = bytes(e);
    // A note-on with velocity 0 is a note-off in MIDI, so it does not count; the size test guards
    // b[2].
    return (b[0] & 0xF0) == 0x90 && b.size() == 3 && b[2] != 0;
  });
}

std::vector<std::uint8_t> mt32_write(std::uint32_t address,
                                     std::span<const std::uint8_t> data) {
  // Sized once and filled by index: GCC 12 at -O3 warns, wrongly, of
  // reading past the data when a short list has a span inserted after it.
  std::vector<std::uint8_t> message(data.size() + 10, 0xF7);
  const std::uint8_t head[] = {0xF0,
                               0x41,
                               0x10,
                               0x16,
                               0x12,
                               static_cast<std::uint8_t>(address >> 14 & 0x7F),
                               static_cast<std::uint8_t>(address >> 7 & 0x7F),
                               static_cast<std::uint8_t>(address & 0x7F)};
  unsigned sum = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    message[i] = head[i];
    if (i >= 5) sum += head[i];
  }
  for (std::size_t i = 0; i < data.size(); ++i) {
    message[8 + i] = data[i];
    sum += data[i];
  }
  // The outer % 128 turns 128 into 0 when the sum is a multiple of 128. Address 10 00 01 (hex)
  // with data 05 sums to 22, giving 106.
  message[8 + data.size()] = static_cast<std::uint8_t>((128 - sum % 128) % 128);
  return message;
}

}  // namespace velqora
