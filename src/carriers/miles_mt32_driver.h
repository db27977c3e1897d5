#ifndef VELQORA_CARRIERS_MILES_MT32_DRIVER_H_
#define VELQORA_CARRIERS_MILES_MT32_DRIVER_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "carriers/miles_controllers.h"
#include "dump/timbre_name.h"
#include "songs/song.h"

namespace velqora {

// What the Miles MT-32 driver sends the device for the channel messages of
// one song that plays alone, from the power-on state: the messages go into
// `out` at their ticks, as the device receives them.
//
// - Channel lock (controller 110, 64 or more) moves the data channel's later
//   messages to the MT-32 channel the driver seizes: of channels 1 to 8 not
//   locked, the one with the fewest sounding notes, the highest of equals,
//   leaving channels protected from locking (111) to the last. Below 64 on
//   a locked channel releases it. Seized or released, a channel's sounding
//   notes are ended first, with sustain off and all notes off, so that no
//   note of the channel's former player hangs; released, it gets back the
//   volume, modulation, pan, expression, sustain, patch bank, program and
//   pitch bend it had when seized.
// - Patch bank select (114) takes effect at the channel's next program
//   change: a patch last set up for another bank (every patch starts as bank
//   0) is first pointed at the built-in timbre p mod 64, group A for p below
//   64, group B above, with a write to its patch memory. No library timbres
//   are loaded, so a bank's own timbres never stand in; for that reason the
//   rhythm key timbre controller (58), which sets a library timbre, sends
//   nothing.
// - Patch reverb (59) and bender range (60) write byte 6 or 4 of the patch
//   the channel plays (its power-on program until a program change), then
//   repeat the program change; 61 to 63 write the reverb mode, time and
//   level (10 00 01 to 03).
// - 32 to 46 are the memory writes of miles_controllers; 110 to 120 are
//   the driver's own and never sent. A program change on channel 9, the
//   rhythm part's, is not sent. Everything else passes as it stands.
class miles_mt32_driver {
 public:
  // `file` is the file the song is read from, whose offsets `send` takes.
  miles_mt32_driver(byte_span file, song& out);

  // A channel message (status 80-EF) on its data channel at `tick`; `event`
  // is the file offset of its status byte. A note-off is 8n kk 00 or 9n kk
  // 00.
  void send(std::uint64_t tick, std::uint8_t status, std::uint8_t first,
            std::uint8_t second, std::size_t event);

 private:
  static constexpr std::size_t channel_count = 16;

  // What a channel plays with, as the driver last sent it: what a lock
  // saves and its release sends back.
  struct settings {
    std::uint8_t program = 0;
    std::uint8_t patch_bank = 0;
    std::uint8_t volume = 0x7F;
    std::uint8_t modulation = 0;
    std::uint8_t pan = 0x40;
    std::uint8_t expression = 0x7F;
    bool sustain = false;
    std::uint8_t bend_low = 0;
    std::uint8_t bend_high = 0x40;
  };

  struct channel_state {
    settings now;
    settings at_lock;
    bool locked = false;
    bool lock_protected = false;
    std::uint8_t locked_for = 0;  // the data channel a lock moved here
    unsigned sounding = 0;
    std::array<std::uint8_t, 128> sounding_keys{};
  };

  void control(std::uint64_t tick, std::uint8_t output, std::uint8_t data,
               std::uint8_t number, std::uint8_t value, std::size_t event);
  void change_program(std::uint64_t tick, std::uint8_t output,
                      std::uint8_t program);
  void lock(std::uint64_t tick, std::uint8_t data);
  void unlock(std::uint64_t tick, std::uint8_t output);
  void stop_notes(std::uint64_t tick, std::uint8_t output);
  // Sends a controller the driver passes, and keeps its setting.
  void pass_control(std::uint64_t tick, std::uint8_t output,
                    std::uint8_t number, std::uint8_t value);
  int find_lock_channel(bool protected_too) const;
  void note(std::uint8_t output, std::uint8_t key, bool on);
  // A DT1 write to `address`, the MT-32's 7-bit address as one number
  // (high * 16384 + middle * 128 + low).
  void write(std::uint64_t tick, std::uint32_t address, std::uint8_t value);
  void write(std::uint64_t tick, std::uint32_t address,
             std::span<const std::uint8_t> data);

  byte_span file_;
  song& out_;
  miles_controllers queues_;
  std::array<channel_state, channel_count> channels_;
  std::array<std::uint8_t, channel_count> map_;  // data -> output channel
  // The output channel each data channel's sounding key was struck on.
  static constexpr std::uint8_t not_struck = 0xFF;
  std::array<std::array<std::uint8_t, 128>, channel_count> struck_on_{};
  std::array<std::uint8_t, 128> patch_banks_{};  // the bank each is set for
};

}  // namespace velqora

#endif  // VELQORA_CARRIERS_MILES_MT32_DRIVER_H_
