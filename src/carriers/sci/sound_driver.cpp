/*
 * Decodes SCI event bytes into events at absolute ticks, then filters those events into the
 * messages of a song. The cursor carries its position, clock and running status from call to call,
 * so each stream needs its own cursor, while one driver can take events merged from several. The
 * driver remembers mutes, programs, reverb and the loop point, so its output depends on the order
 * of the events. The finish call comes last, because it sets the end tick that the loop's end
 * marker uses.
 */
#include "carriers/sci/sound_driver.h"

#include <algorithm>

#include "carriers/carried_messages.h"

namespace velqora {
namespace {

constexpr std::uint8_t delay_byte = 0xF8;
constexpr std::uint8_t end_byte = 0xFC;
constexpr std::uint8_t control_channel = 15;
constexpr std::uint8_t rhythm_channel = 9;
constexpr std::uint8_t loop_program = 127;
constexpr std::uint8_t reverb_controller = 0x50;
constexpr std::uint8_t mute_controller = 0x4E;
constexpr std::size_t reverb_entries = 11;
// The reverb mode, time and level: 10 00 01, 7 bits a byte.
constexpr std::uint32_t system_reverb = 0x10 << 14 | 0x01;

// SCI's own controllers, which steer the interpreter and never reach the
// device: voices, reset on pause, mute (velocity in SCI0), hold and cue.
bool is_sci_controller(std::uint8_t controller) {
  return controller == 0x4B || controller == 0x4C || controller == 0x4E ||
         controller == 0x52 || controller == 0x60;
}

}  // namespace

std::optional<sci_event> sci_event_cursor::next(std::string& fault) {
  const auto ends_early = [&] {
    fault = "the events end without an end marker (FC)";
    return std::nullopt;
  };
  for (;;) {
    if (at_ >= stream_.size()) return ends_early();
    const std::uint8_t delta = stream_[at_++];
    if (delta == delay_byte) {
      // No command follows F8, so the loop reads another delta: F8 F8 05 moves the clock on by 240
      // + 240 + 5 = 485 ticks.
      time_ += 240;
      continue;
    }
    time_ += delta;
    break;
  }
  if (at_ >= stream_.size()) return ends_early();
  sci_event event;
  event.tick = time_;
  const std::uint8_t byte = stream_[at_];
  if (byte == end_byte) {
    ++at_;
    event.what = sci_event::kind::end;
    return event;
  }
  if (byte == 0xF0) {
    const auto rest = stream_.subspan(at_);
    const auto last = std::find(rest.begin(), rest.end(), 0xF7);
    if (last == rest.end()) {
      fault = "a system-exclusive message runs past the end of the events";
      return std::nullopt;
    }
    const auto size = static_cast<std::size_t>(last - rest.begin()) + 1;
    event.what = sci_event::kind::sysex;
    event.sysex = rest.first(size);
    at_ += size;
    // A data byte straight after a system-exclusive message is therefore refused until a new
    // status byte comes.
    running_ = 0;
    return event;
  }
  if (byte > 0xF0) {
    fault = "the events hold status " + hex_byte(byte) +
            ", which no sound resource uses";
    return std::nullopt;
  }
  if (byte & 0x80) {
    running_ = byte;
    ++at_;
  } else if (running_ == 0) {
    fault = "the events start with a data byte where a status is due";
    return std::nullopt;
  }
  event.status = running_;
  const std::uint8_t kind = running_ & 0xF0;
  // Program change and channel pressure carry one data byte, and `second` then stays 0.
  const std::size_t count = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
  if (stream_.size() - at_ < count) return ends_early();
  // The driver keeps seven bits of each data byte.
  event.first = stream_[at_] & 0x7F;
  if (count == 2) event.second = stream_[at_ + 1] & 0x7F;
  at_ += count;
  return event;
}

void sci_mt32_driver::set_reverb(std::uint64_t tick, std::uint8_t value) {
  // The driver writes the reverb only when the song changes it; 127 asks
  // for the game's global reverb, which a song alone does not know.
  if (!context_.sci_reverb || value >= reverb_entries || value == reverb_) {
    return;
  }
  // The -1 it starts from matches no value, so the song's first valid setting is written even when
  // it is 0.
  reverb_ = value;
  const auto& entry = (*context_.sci_reverb)[value];
  out_.add_sysex(tick, mt32_write(system_reverb, entry));
}

void sci_mt32_driver::play(const sci_event& event,
                           std::optional<std::uint8_t> channel) {
  const std::uint8_t kind = event.status & 0xF0;
  const std::uint8_t song_channel = event.status & 0x0F;
  // Handled ahead of the channel tests, so reverb changes also count on channel 15 and on muted or
  // unmapped channels.
  if (kind == 0xB0 && event.first == reverb_controller) {
    set_reverb(event.tick, event.second);
    return;
  }
  if (song_channel == control_channel) {
    if (kind == 0xC0 && event.first == loop_program && !looped_) {
      looped_ = true;
      out_.add_marker(event.tick, "loopStart");
    }
    return;
  }
  // Has to precede the muted test below, or a muted channel could never be unmuted. Mutes go by
  // song channel, programs by MT-32 channel.
  if (kind == 0xB0 && event.first == mute_controller && mutes_) {
    muted_[song_channel] = event.second != 0;
    return;
  }
  if (!channel || muted_[song_channel] || kind == 0xA0 || kind == 0xD0) return;
  if (kind == 0xB0 && is_sci_controller(event.first)) return;
  const auto status = static_cast<std::uint8_t>(kind | *channel);
  if (kind == 0xC0) {
    if (*channel == rhythm_channel || program_[*channel] == event.first) {
      return;
    }
    // Reached only for changes really sent: a program dropped during a mute is not remembered, so
    // repeating it after the unmute still sends it.
    program_[*channel] = event.first;
    out_.add_channel(event.tick, status, event.first);
    return;
  }
  out_.add_channel(event.tick, status, event.first, event.second);
}

void sci_mt32_driver::play_sysex(const sci_event& event) {
  out_.add_sysex(event.tick, event.sysex);
}

void sci_mt32_driver::finish(std::uint64_t tick) {
  // An end tick already later than `tick` is kept, and the loop closes there.
  out_.end_tick = std::max(out_.end_tick, tick);
  if (looped_) out_.add_marker(out_.end_tick, "loopEnd");
}

}  // namespace velqora
