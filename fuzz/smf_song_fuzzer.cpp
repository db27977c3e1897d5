// libFuzzer target over the reading of a Standard MIDI File's song, and of
// a RIFF MIDI file's where the input starts as one, fed any bytes. Besides
// the sanitizers' checks: one song for each reading, whatever the bytes, and
// it holds to the song model (song_checks.h): ticks that never go back,
// whole channel messages with running status undone, whole SysEx messages,
// tempo events of three bytes, a reason for a damaged file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "carriers/smf_songs.h"
#include "song_checks.h"

namespace {

constexpr velqora::fuzzing::song_rules rules = {.division = 0,
                                                .tempo = 0,
                                                .tempo_events = true,
                                                .loop_markers_only = false,
                                                .notes_end = false,
                                                .named = true,
                                                .withheld = nullptr};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const velqora::byte_span file(data, size);
  velqora::fuzzing::checking_sink sink(rules);
  velqora::read_smf_song("FUZZ.MID", file, sink);
  if (sink.songs() != 1) std::abort();
  const std::string_view head(reinterpret_cast<const char*>(data),
                              size < 4 ? size : 4);
  if (head == "RIFF") {
    velqora::read_riff_midi_song("FUZZ.RMI", file, sink);
    if (sink.songs() != 2) std::abort();
  }
  return 0;
}
