#ifndef VELQORA_CARRIERS_MIDI_TRACK_H_
#define VELQORA_CARRIERS_MIDI_TRACK_H_

#include <cstddef>
#include <cstdint>
#include <optional>

#include "carriers/carried_messages.h"
#include "dump/timbre_name.h"

namespace velqora {

// File bytes that go into the stream as they stand.
struct file_run {
  std::size_t offset = 0;
  std::size_t size = 0;
};

// Receives what a track sends, as the reader meets it: an F0 event with its
// continuation packets (one send, so that no other track's bytes can split
// the message), an escape, or the status byte of a channel event that
// comes while an F0 event awaits its F7 (the byte that breaks the message
// off on the wire). The runs of a send are its bytes in order; the first is
// empty for an escape of no bytes.
class send_sink {
 public:
  virtual void begin_send(std::uint64_t tick, std::size_t track,
                          file_run first) = 0;
  // More bytes of the send begun last; never empty.
  virtual void add_run(file_run run) = 0;

 protected:
  ~send_sink() = default;
};

// Where a track's events lie: [begin, end) of the file. `end` is the
// chunk's end, or the end of the file when the chunk runs past it.
struct track_extent {
  std::size_t number = 0;  // counted from 1, for the faults
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Reads the events of one track and hands its sends to `out`. The events
// up to the first damage are read; the damage, if any, is returned. A track
// without an end-of-track event is damaged after all its events are read;
// bytes after the end-of-track event are not read.
std::optional<carrier_damage> read_track(byte_span file, track_extent track,
                                         send_sink& out);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_MIDI_TRACK_H_
