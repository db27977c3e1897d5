#ifndef VELQORA_SONGS_SONG_H_
#define VELQORA_SONGS_SONG_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velqora {

// One event of a song as the game's driver sends it, at its tick of the
// source's clock.
struct song_event {
  enum class kind : std::uint8_t {
    // A channel message: status 80-EF and its one or two data bytes, as sent
    // (never running status).
    channel,
    // A whole system-exclusive message, F0 ... F7.
    sysex,
    // A marker meta event (FF 06) whose text is the bytes: "loopStart" and
    // "loopEnd" at a source's loop points.
    marker,
    // A tempo change (FF 51): three bytes, microseconds a quarter note. Only
    // a Standard MIDI File's own tempo map has them.
    tempo,
  };

  std::uint64_t tick = 0;
  kind what = kind::channel;
  std::uint32_t offset = 0;  // into song::data
  std::uint32_t size = 0;
};

// The music one song sends to the MT-32, played once, start to end: its
// events in the order sent (ticks never go back), on a clock of `division`
// ticks a quarter note at `tempo` microseconds a quarter until a tempo event
// says otherwise. XMIDI songs run at 120 ticks a second (division 60 at
// 500,000 us), SCI songs at 60 (division 30), a Standard MIDI File at its
// own division and tempo map.
struct song {
  std::uint16_t division = 60;
  std::uint32_t tempo = 500000;
  std::vector<song_event> events;
  std::vector<std::uint8_t> data;
  // The tick the song ends at: its end-of-track event's, never before the
  // last event.
  std::uint64_t end_tick = 0;

  void add(std::uint64_t tick, song_event::kind what,
           std::span<const std::uint8_t> bytes);
  void add_channel(std::uint64_t tick, std::uint8_t status, std::uint8_t first,
                   std::uint8_t second);
  void add_channel(std::uint64_t tick, std::uint8_t status, std::uint8_t first);
  void add_marker(std::uint64_t tick, std::string_view text);
  // A SysEx message for the MT-32 (F0 ... F7). A DT1 write without data
  // bytes writes nothing on the device and crashes Munt's emulator, so it
  // is left out: false then.
  bool add_sysex(std::uint64_t tick, std::span<const std::uint8_t> message);

  std::span<const std::uint8_t> bytes(const song_event& event) const {
    return std::span<const std::uint8_t>(data).subspan(event.offset,
                                                       event.size);
  }
  bool has_notes() const;
};

// The DT1 message a driver sends to write `data` into the MT-32's memory
// (device 10) at `address`, given as 7-bit bytes high * 16384 + middle *
// 128 + low: F0 41 10 16 12, the address, the data, the checksum, F7.
std::vector<std::uint8_t> mt32_write(std::uint32_t address,
                                     std::span<const std::uint8_t> data);

// One song an input holds, as a reader found it: what the song is called
// and where it came from, and its music or why there is none to write.
struct song_entry {
  enum class outcome {
    music,     // `music` holds the song
    no_music,  // nothing for the MT-32: silent on it, or an empty sequence
    digital,   // a digital sound, no MIDI for the MT-32
    damaged,   // cannot be read: `reason` says why
  };

  // The name of the file --songs writes, without ".mid": "sound 001" for
  // SCI sound 1, "KYRA1A 02" for song 2 of KYRA1A.XMI, the input's own name
  // where the input is the song itself.
  std::string name;
  // Where it came from, in words for the console and the list: "sound 1 in
  // RESOURCE.001 (LZW)", "KYRA1A.XMI, song 2", "song.mid".
  std::string source;
  outcome what = outcome::music;
  // For a damaged song, lower case without a final period.
  std::string reason;
  song music;
};

// Receives each song as it is read, so that a reader holds one song at a
// time however many the input has.
class song_sink {
 public:
  virtual void take(song_entry&& entry) = 0;

 protected:
  ~song_sink() = default;
};

}  // namespace velqora

#endif  // VELQORA_SONGS_SONG_H_
