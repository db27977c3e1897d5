#ifndef VELQORA_DUMP_MIDI_CHANNELS_H_
#define VELQORA_DUMP_MIDI_CHANNELS_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "dump/memory_window.h"

namespace velqora {

// The receive channels of parts 1 to 8 and the rhythm part, in the system
// area at 10 00 0D: 0 to 15 for MIDI channels 1 to 16, anything above for a
// part that listens to none.
inline constexpr std::size_t melodic_part_count = 8;
inline constexpr std::size_t part_channels_offset = 0x0D;

using part_channel_setup =
    memory_window<system_area, part_channels_offset, melodic_part_count + 1>;

// At power-on parts 1 to 8 listen on channels 2 to 9, the rhythm part on 10.
constexpr part_channel_setup power_on_part_channels() {
  return part_channel_setup({1, 2, 3, 4, 5, 6, 7, 8, 9});
}

struct midi_channels {
  std::array<std::uint8_t, melodic_part_count> parts{};
  std::uint8_t rhythm = 0;
};

constexpr midi_channels channels_of(const part_channel_setup& setup) {
  midi_channels channels;
  for (std::size_t p = 0; p < melodic_part_count; ++p) {
    channels.parts[p] = setup.bytes()[p];
  }
  channels.rhythm = setup.bytes()[melodic_part_count];
  return channels;
}

}  // namespace velqora

#endif  // VELQORA_DUMP_MIDI_CHANNELS_H_
