// libFuzzer target over the reading of a Sierra sound resource's data, in
// every layout (SCI0's headers, the track list of later games), fed any
// bytes, with the game's reverb table for half the inputs. Besides the
// sanitizers' checks, the song holds to the song model and to what the
// game's MT-32 driver sends (song_checks.h): 60 ticks a second, no tempo
// events, markers only at the loop point, and nothing of what the driver
// keeps to itself: the control channel, SCI's own controllers, aftertouch,
// a program change on the rhythm channel. The same bytes as a loose sound
// file give data within the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "carriers/sci/sound_resource.h"
#include "song_checks.h"

namespace {

bool withheld_by_sci(velqora::byte_span message) {
  const std::uint8_t command = message[0] & 0xF0;
  const std::uint8_t channel = message[0] & 0x0F;
  if (channel == 15) return true;
  if (command == 0xA0 || command == 0xD0) return true;
  if (command == 0xC0) return channel == 9;
  if (command != 0xB0) return false;
  switch (message[1]) {
    case 0x4B:
    case 0x4C:
    case 0x4E:
    case 0x50:
    case 0x52:
    case 0x60:
      return true;
    default:
      return false;
  }
}

constexpr velqora::fuzzing::song_rules rules = {.division = 30,
                                                .tempo = 500000,
                                                .tempo_events = false,
                                                .loop_markers_only = true,
                                                .notes_end = false,
                                                .named = false,
                                                .withheld = withheld_by_sci};

// A reverb table of distinct values, so that a write of the wrong entry
// shows.
velqora::song_context reverb_context() {
  velqora::sci_reverb_table table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = {static_cast<std::uint8_t>(i % 4),
                static_cast<std::uint8_t>(i % 8),
                static_cast<std::uint8_t>(7 - i % 8)};
  }
  return velqora::song_context{table};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const velqora::song_context with_reverb = reverb_context();
  static const velqora::song_context without_reverb;
  const velqora::byte_span resource(data, size);
  velqora::fuzzing::checking_sink sink(rules);
  sink.take(velqora::read_sound_resource(
      resource, size % 2 == 0 ? with_reverb : without_reverb));
  if (velqora::sound_file_number("sound.001", resource)) {
    const velqora::byte_span inside = velqora::sound_file_data(resource);
    if (!inside.empty() &&
        (inside.data() < data || inside.data() + inside.size() > data + size)) {
      std::abort();
    }
  }
  return 0;
}
