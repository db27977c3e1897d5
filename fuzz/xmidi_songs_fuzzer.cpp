// libFuzzer target over the reading of an XMIDI file's songs, fed any bytes
// (a file that is not XMIDI has no songs). Besides the sanitizers' checks,
// every song holds to the song model and to what the Miles MT-32 driver
// sends (song_checks.h): 120 ticks a second, no tempo events, markers only
// at loop points, every note ended by the song's end, none of the driver's
// own controllers and no program change on the rhythm channel.
#include <cstddef>
#include <cstdint>

#include "carriers/xmidi_songs.h"
#include "song_checks.h"

namespace {

// The controllers the driver acts on itself (the memory writes 32 to 46,
// the rhythm key timbre, reverb and bender writes 58 to 63, and its own 110
// to 120), and a program change on channel 10, the rhythm part's.
bool withheld_by_miles(velqora::byte_span message) {
  const std::uint8_t command = message[0] & 0xF0;
  if (command == 0xC0) return (message[0] & 0x0F) == 9;
  if (command != 0xB0) return false;
  const std::uint8_t controller = message[1];
  return (controller >= 32 && controller <= 46) ||
         (controller >= 58 && controller <= 63) ||
         (controller >= 110 && controller <= 120);
}

constexpr velqora::fuzzing::song_rules rules = {.division = 60,
                                                .tempo = 500000,
                                                .tempo_events = false,
                                                .loop_markers_only = true,
                                                .notes_end = true,
                                                .named = true,
                                                .withheld = withheld_by_miles};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  velqora::fuzzing::checking_sink sink(rules);
  velqora::read_xmidi_songs("FUZZ.XMI", velqora::byte_span(data, size), sink);
  return 0;
}
