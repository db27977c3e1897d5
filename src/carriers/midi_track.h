#ifndef VELQORA_CARRIERS_MIDI_TRACK_H_
#define VELQORA_CARRIERS_MIDI_TRACK_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "carriers/carried_messages.h"
#include "dump/timbre_name.h"

namespace velqora {

// File bytes that go into the stream as they stand.
struct file_run {
  std::size_t offset = 0;
  std::size_t size = 0;
};

// What the device receives at one moment of a track: an F0 event with its
// continuation packets (kept together, so that no other track's bytes can
// split the message), or an escape. Its runs are runs[first_run, end_run).
struct timed_send {
  std::uint64_t tick = 0;
  std::size_t track = 0;  // counted from 1, in file order
  std::size_t first_run = 0;
  std::size_t end_run = 0;
};

// The sends of the tracks read so far, each track's in its own time order.
// Held as offsets into the file, so that reading a track allocates only when
// these vectors grow and the bytes are copied once, in the final order.
struct track_sends {
  std::vector<timed_send> sends;
  std::vector<file_run> runs;
};

// Where a track's events lie: [begin, end) of the file. `end` is the
// chunk's end, or the end of the file when the chunk runs past it.
struct track_extent {
  std::size_t number = 0;  // counted from 1, for the faults
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Reads the events of one track and appends its sends to `out`. The events
// up to the first damage are read; the damage, if any, is returned. A track
// without an end-of-track event is damaged after all its events are read;
// bytes after the end-of-track event are not read.
std::optional<carrier_damage> read_track(byte_span file, track_extent track,
                                         track_sends& out);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_MIDI_TRACK_H_
