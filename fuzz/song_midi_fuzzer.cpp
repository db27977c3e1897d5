// libFuzzer target over the song writer: a song made from the input's bytes
// (any division and tempo, channel messages, SysEx messages, markers and
// tempo events, ticks a few apart or far apart, an end at or past the last
// event), named with any bytes, behind a set-up of a few data sets of any
// bytes or none, written as a Standard MIDI File. The file must parse as
// its contract says (song_checks.h): chunk lengths that add up to the file,
// tracks of whole events each ending with FF 2F 00, the set-up in front
// and the song's every event in its place, byte for byte. The summary
// counts each channel and program once.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "dump/message_scan.h"
#include "dump/patch_list.h"
#include "dump/preset_timbres.h"
#include "song_checks.h"
#include "writers/song_midi.h"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

// Takes bytes from the front of the input, and zeros once it is used up.
class bytes_in {
 public:
  bytes_in(const std::uint8_t* data, std::size_t size)
      : data_(data), size_(size) {}
  bool more() const { return at_ < size_; }
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint32_t number(std::size_t bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) value = value << 8 | next();
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A few data sets of any 7-bit bytes to the system, patch and timbre areas.
void write_setup(bytes_in& in, velqora::bank& names) {
  static constexpr std::array<std::uint8_t, 3> areas = {0x10, 0x05, 0x08};
  for (int n = in.next() % 4; n > 0; --n) {
    std::array<std::uint8_t, 64> data{};
    velqora::dt1_message message;
    message.area = areas[in.next() % areas.size()];
    message.middle = in.next() & 0x7F;
    message.low = in.next() & 0x7F;
    const std::size_t size = 1 + in.next() % data.size();
    for (std::size_t i = 0; i < size; ++i) data[i] = in.next() & 0x7F;
    message.data = velqora::byte_span(data).first(size);
    message.size = size;
    message.complete = true;
    names.setup.apply(message);
  }
}

velqora::song make_song(bytes_in& in) {
  velqora::song music;
  music.division = static_cast<std::uint16_t>(1 + in.number(2) % 0x7FFF);
  music.tempo = 1 + in.number(3) % 0xFFFFFF;
  std::uint64_t tick = 0;
  while (in.more()) {
    const std::uint8_t head = in.next();
    // Mostly a few ticks on; now and then a long silence.
    tick += (head & 0x40) != 0 ? in.number(4) : head & 0x0F;
    switch (head >> 4 & 3) {
      case 0:
      case 1: {
        const auto status = static_cast<std::uint8_t>(0x80 + in.next() % 0x70);
        const std::uint8_t first = in.next() & 0x7F;
        if ((status & 0xE0) == 0xC0) {
          music.add_channel(tick, status, first);
        } else {
          music.add_channel(tick, status, first, in.next() & 0x7F);
        }
        break;
      }
      case 2: {
        std::vector<std::uint8_t> message = {0xF0};
        for (int n = in.next() % 16; n > 0; --n)
          message.push_back(in.next() & 0x7F);
        message.push_back(0xF7);
        music.add_sysex(tick, message);
        break;
      }
      case 3:
        if (in.next() % 2 == 0) {
          std::string text;
          for (int n = in.next() % 12; n > 0; --n)
            text.push_back(static_cast<char>(in.next()));
          music.add_marker(tick, text);
        } else {
          const std::array<std::uint8_t, 3> tempo = {in.next(), in.next(),
                                                     in.next()};
          music.add(tick, velqora::song_event::kind::tempo, tempo);
        }
        break;
    }
  }
  music.end_tick = tick + in.next();
  return music;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const velqora::patch_list patches =
      velqora::initial_patch_list(velqora::preset_timbres());
  bytes_in in(data, size);
  velqora::bank names;
  names.patches = patches;
  names.channels.rhythm = in.next() % 18;
  std::string song_name;
  for (int n = in.next() % 16; n > 0; --n)
    song_name.push_back(static_cast<char>(in.next()));
  // A set-up for one input in eight: its schedule costs an input more than
  // the song.
  if (in.next() % 8 == 0) write_setup(in, names);
  const velqora::song music = make_song(in);

  const std::string file = velqora::write_song_midi(names, song_name, music);
  if (auto fault = velqora::fuzzing::song_file_fault(
          file, song_name, music, names.setup.holds_data())) {
    std::fprintf(stderr, "the song's file: %s\n", fault->c_str());
    std::abort();
  }

  const velqora::song_summary summary = velqora::summarize_song(music);
  std::array<bool, 129> seen{};
  for (const unsigned program : summary.programs) {
    require(program >= 1 && program <= 128 && !seen[program]);
    seen[program] = true;
  }
  for (std::size_t i = 0; i < summary.channels.size(); ++i) {
    require(summary.channels[i] >= 1 && summary.channels[i] <= 16);
    require(i == 0 || summary.channels[i - 1] < summary.channels[i]);
  }
  const std::string length = velqora::song_length_text(summary.length_ms);
  require(length.size() >= 4 && length[length.size() - 3] == ':');
  return 0;
}
