/*
 * Plays a song's channel messages through a model of the driver and adds the resulting device
 * messages to the song. `send` turns the data channel into an output channel through `map_`, then
 * passes the message on or hands it to `control` or `change_program`. `channels_` is indexed by
 * output channel and mirrors what was last sent there, which `lock` saves and `unlock` compares
 * against to restore. Each message changes the state the next one meets, so they must come in song
 * order.
 */
#include "carriers/miles_mt32_driver.h"

#include <numeric>
#include <vector>

#include "carriers/carried_messages.h"

namespace velqora {
namespace {

// Channels count from 0 here, so this is the one musicians call channel 10.
constexpr std::uint8_t rhythm_channel = 9;
constexpr std::uint8_t modulation_wheel = 1;
constexpr std::uint8_t main_volume = 7;
constexpr std::uint8_t pan_position = 10;
constexpr std::uint8_t expression_pedal = 11;
constexpr std::uint8_t sustain_pedal = 64;
constexpr std::uint8_t reset_all_controllers = 121;
constexpr std::uint8_t all_notes_off = 123;
constexpr std::uint8_t rhythm_key_timbre = 58;
constexpr std::uint8_t patch_reverb = 59;
constexpr std::uint8_t patch_bender_range = 60;
constexpr std::uint8_t reverb_mode = 61;
constexpr std::uint8_t reverb_level = 63;
constexpr std::uint8_t lock_channel = 110;
constexpr std::uint8_t protect_channel = 111;
constexpr std::uint8_t select_patch_bank = 114;
constexpr std::uint8_t first_driver_controller = 110;
constexpr std::uint8_t last_driver_controller = 120;

// The programs channels 1 to 8 play at power-on.
constexpr std::array<std::uint8_t, 8> power_on_programs = {
    0x44, 0x30, 0x5F, 0x4E, 0x29, 0x03, 0x6E, 0x7A};

// Addresses are plain numbers with 7 bits to each byte, so offsets can simply be added. The reverb
// byte of patch 20 lies 20 * 8 + 6 = 166 past the start, which is 05 01 26.
constexpr std::uint32_t patch_memory = 0x05u << 14;  // 05 00 00
constexpr std::uint32_t patch_entry_size = 8;
constexpr std::uint32_t patch_bender_range_byte = 4;
constexpr std::uint32_t patch_reverb_byte = 6;
constexpr std::uint32_t system_area = 0x10u << 14;  // 10 00 00
constexpr std::uint32_t reverb_mode_byte = 1;

constexpr std::uint8_t timbre_group_a = 0;
constexpr std::uint8_t timbre_group_b = 1;

constexpr std::uint8_t pedal(bool down) { return down ? 0x7F : 0; }

}  // namespace

miles_mt32_driver::miles_mt32_driver(byte_span file, song& out)
    : file_(file), out_(out) {
  std::iota(map_.begin(), map_.end(), std::uint8_t{0});
  // Zero is a real channel, so the zero-filled table must be set to the mark for "not struck"
  // before the first note.
  for (auto& keys : struck_on_) keys.fill(not_struck);
  for (std::size_t i = 0; i < power_on_programs.size(); ++i) {
    channels_[i + 1].now.program = power_on_programs[i];
  }
  queues_.start_song();
}

void miles_mt32_driver::send(std::uint64_t tick, std::uint8_t status,
                             std::uint8_t first, std::uint8_t second,
                             std::size_t event) {
  const auto data = static_cast<std::uint8_t>(status & 0x0F);
  std::uint8_t output = map_[data];
  const auto command = static_cast<std::uint8_t>(status & 0xF0);
  if (command == 0x80 || command == 0x90) {
    // A note ends where it was struck, whichever channel a lock has given
    // its data channel since: else it would sound on for ever.
    std::uint8_t& struck = struck_on_[data][first & 0x7F];
    // A note-on with velocity 0 is a note-off, and must release the key rather than count as
    // another strike.
    const bool on = command == 0x90 && second != 0;
    if (on) {
      // Struck again on another channel, since a lock moved its data
      // channel: it ends where it sounds, as the one note-off it will get
      // goes to the new channel.
      if (struck != not_struck && struck != output) {
        note(struck, first, false);
        out_.add_channel(tick, static_cast<std::uint8_t>(0x80 | struck), first,
                         0);
      }
      struck = output;
    } else if (struck != not_struck) {
      // If key 60 was struck on channel 2 and a lock then moved data channel 2 to 8, its note-off
      // still goes to 2. With no strike on record, the mapped channel stands.
      output = struck;
      struck = not_struck;
    }
    note(output, first, on);
  }
  // Built only now, as the note handling above may have replaced `output`.
  const auto sent = static_cast<std::uint8_t>(command | output);
  switch (command) {
    case 0x80:
    case 0x90:
      out_.add_channel(tick, sent, first, second);
      return;
    case 0xB0:
      // Both channels are passed on: a lock changes the map entry of the data channel, while the
      // other settings belong to the output channel.
      return control(tick, output, data, first, second, event);
    case 0xC0:
      return change_program(tick, output, first);
    case 0xD0:
      out_.add_channel(tick, sent, first);
      return;
    case 0xE0:
      channels_[output].now.bend_low = first;
      channels_[output].now.bend_high = second;
      out_.add_channel(tick, sent, first, second);
      return;
    default:
      out_.add_channel(tick, sent, first, second);
      return;
  }
}

void miles_mt32_driver::control(std::uint64_t tick, std::uint8_t output,
                                std::uint8_t data, std::uint8_t number,
                                std::uint8_t value, std::size_t event) {
  channel_state& channel = channels_[output];
  switch (number) {
    case select_patch_bank:
      // Nothing is sent yet; `change_program` compares this bank with the one the patch was last
      // set up for.
      channel.now.patch_bank = value;
      return;
    case lock_channel:
      if (value >= 64) {
        lock(tick, data);
      } else {
        unlock(tick, output);
      }
      return;
    case protect_channel:
      // Protection stays as it was while the channel is locked, so whoever borrows the channel
      // cannot change it.
      if (!channel.locked) channel.lock_protected = value >= 64;
      return;
    case patch_reverb:
    case patch_bender_range:
      write(tick,
            patch_memory + channel.now.program * patch_entry_size +
                (number == patch_reverb ? patch_reverb_byte
                                        : patch_bender_range_byte),
            value);
      // The patch's new setting reaches the part when it takes the patch
      // again.
      if (output != rhythm_channel) {
        out_.add_channel(tick, static_cast<std::uint8_t>(0xC0 | output),
                         channel.now.program);
      }
      return;
    case rhythm_key_timbre:
      return;
    default:
      break;
  }
  if (number >= reverb_mode && number <= reverb_level) {
    write(tick, system_area + reverb_mode_byte + (number - reverb_mode), value);
    return;
  }
  if (miles_controllers::takes(number)) {
    carried_messages made;
    // A write before its queue's address is set is not taken, as the
    // set-up reading does not take it; the song plays on without it.
    queues_.control(number, value, event, made);
    // `made` starts empty for each controller and one value completes at most one data set, so
    // this adds one message or none.
    if (!made.empty()) out_.add_sysex(tick, made.bytes(file_));
    return;
  }
  // The driver controllers that have an effect were handled in the switch above; the rest of the
  // range stops here instead of reaching the device.
  if (number >= first_driver_controller && number <= last_driver_controller) {
    return;
  }
  pass_control(tick, output, number, value);
}

// Records the settings a release can restore, then sends the controller whether or not it was
// recorded. Controllers outside this switch pass through without a record, so `unlock` does not
// bring them back.
void miles_mt32_driver::pass_control(std::uint64_t tick, std::uint8_t output,
                                     std::uint8_t number, std::uint8_t value) {
  settings& now = channels_[output].now;
  switch (number) {
    case modulation_wheel:
      now.modulation = value;
      break;
    case main_volume:
      now.volume = value;
      break;
    case pan_position:
      now.pan = value;
      break;
    case expression_pedal:
      now.expression = value;
      break;
    case sustain_pedal:
      now.sustain = value >= 64;
      break;
    case reset_all_controllers:
      // The record has to follow what the reset does on the device, or `unlock` would compare
      // against stale values. Bend returns to its centre, 40 00; volume, pan and program keep
      // their values.
      now.modulation = 0;
      now.expression = 0x7F;
      now.sustain = false;
      now.bend_low = 0;
      now.bend_high = 0x40;
      break;
    default:
      break;
  }
  out_.add_channel(tick, static_cast<std::uint8_t>(0xB0 | output), number,
                   value);
}

void miles_mt32_driver::change_program(std::uint64_t tick, std::uint8_t output,
                                       std::uint8_t program) {
  channel_state& channel = channels_[output];
  // `patch_banks_` is shared by all channels, as patch memory is. Two channels that play the same
  // program from different banks therefore set the patch up again at each change between them.
  // Program 70 is pointed at group 1, timbre 6, by a write of the entry's first two bytes at 70 *
  // 8 = 560, or 05 04 30; the reverb and bender bytes stay. The write goes before the program
  // change so that the part takes the patch as set up.
  if (patch_banks_[program] != channel.now.patch_bank) {
    patch_banks_[program] = channel.now.patch_bank;
    const std::array<std::uint8_t, 2> timbre = {
        program < 64 ? timbre_group_a : timbre_group_b,
        static_cast<std::uint8_t>(program % 64)};
    write(tick, patch_memory + program * patch_entry_size, timbre);
  }
  channel.now.program = program;
  if (output == rhythm_channel) return;
  out_.add_channel(tick, static_cast<std::uint8_t>(0xC0 | output), program);
}

void miles_mt32_driver::lock(std::uint64_t tick, std::uint8_t data) {
  // A channel already moved keeps the channel it has.
  if (map_[data] != data) return;
  // Protected channels are considered only when the first search finds nothing. If every candidate
  // is locked, the request is dropped and the data channel stays where it is.
  int seized = find_lock_channel(false);
  if (seized < 0) seized = find_lock_channel(true);
  if (seized < 0) return;
  // Must come before the map changes and the new player's notes arrive, since it ends everything
  // on the seized channel.
  stop_notes(tick, static_cast<std::uint8_t>(seized));
  channel_state& channel = channels_[static_cast<std::size_t>(seized)];
  channel.locked = true;
  channel.locked_for = data;
  channel.at_lock = channel.now;
  map_[data] = static_cast<std::uint8_t>(seized);
}

void miles_mt32_driver::unlock(std::uint64_t tick, std::uint8_t output) {
  channel_state& channel = channels_[output];
  if (!channel.locked) return;
  stop_notes(tick, output);
  channel.locked = false;
  map_[channel.locked_for] = channel.locked_for;
  // Copies, not references: the calls below overwrite `channel.now` while these values are still
  // being compared.
  const settings was = channel.at_lock;
  const settings now = channel.now;
  const std::array<std::array<std::uint8_t, 3>, 5> controls = {{
      {main_volume, was.volume, now.volume},
      {modulation_wheel, was.modulation, now.modulation},
      {pan_position, was.pan, now.pan},
      {expression_pedal, was.expression, now.expression},
      {sustain_pedal, pedal(was.sustain), pedal(now.sustain)},
  }};
  for (const auto& [number, value, current] : controls) {
    // Only differences are sent. If volume was 100 at the lock and is 80 now, controller 7 goes
    // out with 100; if it is still 100, nothing does.
    if (value != current) pass_control(tick, output, number, value);
  }
  // Has to be put back before `change_program`, which reads the bank from here. A changed bank
  // alone also calls it, as the patch may need its old set-up again.
  channel.now.patch_bank = was.patch_bank;
  if (was.program != now.program || was.patch_bank != now.patch_bank) {
    change_program(tick, output, was.program);
  }
  if (was.bend_low != now.bend_low || was.bend_high != now.bend_high) {
    channel.now.bend_low = was.bend_low;
    channel.now.bend_high = was.bend_high;
    out_.add_channel(tick, static_cast<std::uint8_t>(0xE0 | output),
                     was.bend_low, was.bend_high);
  }
}

void miles_mt32_driver::stop_notes(std::uint64_t tick, std::uint8_t output) {
  channel_state& channel = channels_[output];
  const auto status = static_cast<std::uint8_t>(0xB0 | output);
  // The pedal goes up first, because notes it holds would sound on past all notes off.
  if (channel.now.sustain) out_.add_channel(tick, status, sustain_pedal, 0);
  channel.now.sustain = false;
  if (channel.sounding > 0) out_.add_channel(tick, status, all_notes_off, 0);
  channel.sounding = 0;
  channel.sounding_keys = {};
  // Its notes have ended: their note-offs go where the map sends them.
  for (auto& keys : struck_on_) {
    for (std::uint8_t& struck : keys) {
      if (struck == output) struck = not_struck;
    }
  }
}

// Returns -1 when no channel qualifies. The loop runs downwards and replaces its choice only for a
// strictly smaller count, so the highest of equals wins: with 2 notes on channel 8 and none on 7
// and 3, it picks 7. Locked channels are passed over even when `protected_too` is set.
int miles_mt32_driver::find_lock_channel(bool protected_too) const {
  int found = -1;
  unsigned fewest = ~0u;
  for (int i = 8; i >= 1; --i) {
    const channel_state& channel = channels_[static_cast<std::size_t>(i)];
    if (channel.locked || (channel.lock_protected && !protected_too)) continue;
    if (channel.sounding < fewest) {
      found = i;
      fewest = channel.sounding;
    }
  }
  return found;
}

void miles_mt32_driver::note(std::uint8_t output, std::uint8_t key, bool on) {
  channel_state& channel = channels_[output];
  std::uint8_t& count = channel.sounding_keys[key & 0x7F];
  if (on) {
    ++count;
    // `sounding` is kept as the sum of the per-key counts, so a key struck twice counts as two
    // notes.
    ++channel.sounding;
  } else if (count > 0) {
    --count;
    --channel.sounding;
  }
}

void miles_mt32_driver::write(std::uint64_t tick, std::uint32_t address,
                              std::uint8_t value) {
  write(tick, address, std::span<const std::uint8_t>(&value, 1));
}

void miles_mt32_driver::write(std::uint64_t tick, std::uint32_t address,
                              std::span<const std::uint8_t> data) {
  out_.add_sysex(tick, mt32_write(address, data));
}

}  // namespace velqora
