#ifndef VELQORA_CARRIERS_SCI_SOUND_DRIVER_H_
#define VELQORA_CARRIERS_SCI_SOUND_DRIVER_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "carriers/song_carriers.h"
#include "dump/timbre_name.h"
#include "songs/song.h"

namespace velqora {

// One event of a sound resource's event stream, at its tick.
struct sci_event {
  enum class kind : std::uint8_t { channel, sysex, end };
  kind what = kind::channel;
  std::uint64_t tick = 0;
  std::uint8_t status = 0;
  std::uint8_t first = 0;
  std::uint8_t second = 0;
  byte_span sysex;  // F0 ... F7
};

// Reads the events of one stream: a delta byte (F8 is 240 ticks and
// another delta), then a command, a data byte under running status, F0 ...
// F7, or FC, which ends the stream. Running status lasts the whole stream.
class sci_event_cursor {
 public:
  explicit sci_event_cursor(byte_span stream) : stream_(stream) {}

  // The next event; nothing on damage, with `fault` in words. The stream's
  // end without FC is damage.
  std::optional<sci_event> next(std::string& fault);

 private:
  byte_span stream_;
  std::size_t at_ = 0;
  std::uint64_t time_ = 0;
  std::uint8_t running_ = 0;
};

// What the game's MT-32 driver sends for a song's events: SCI's own
// controllers and channel 15 kept back, aftertouch dropped, program changes
// on the rhythm channel and repeated ones dropped, the reverb controller
// turned into a reverb write from the game's table.
class sci_mt32_driver {
 public:
  // `mutes`: controller 4E mutes (value above 0) and unmutes a channel, as
  // from SCI1 on; in SCI0 it sets the velocity, which the driver ignores.
  sci_mt32_driver(const song_context& context, song& out, bool mutes)
      : context_(context), out_(out), mutes_(mutes) {}

  // Plays a channel event of song channel `status & 0x0F` on MT-32 channel
  // `channel`, or only its SCI meaning when `channel` is nothing.
  void play(const sci_event& event, std::optional<std::uint8_t> channel);
  void play_sysex(const sci_event& event);
  // Ends the song at `tick`, closing the loop its loop point opened.
  void finish(std::uint64_t tick);

 private:
  void set_reverb(std::uint64_t tick, std::uint8_t value);

  const song_context& context_;
  song& out_;
  std::array<int, 16> program_{-1, -1, -1, -1, -1, -1, -1, -1,
                               -1, -1, -1, -1, -1, -1, -1, -1};
  std::array<bool, 16> muted_{};
  int reverb_ = -1;
  bool looped_ = false;
  bool mutes_ = false;
};

}  // namespace velqora

#endif  // VELQORA_CARRIERS_SCI_SOUND_DRIVER_H_
