#ifndef VELQORA_CARRIERS_SEND_ORDER_H_
#define VELQORA_CARRIERS_SEND_ORDER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "carriers/carried_messages.h"
#include "carriers/midi_track.h"

namespace velqora {

// What one track sends, counted without keeping it: a first reading of the
// tracks sizes the stream and tells whether the tracks' sends follow one
// another in time, so that the second reading can write them in file order.
class send_tally final : public send_sink {
 public:
  void begin_send(std::uint64_t tick, std::size_t track,
                  file_run first) override;
  void add_run(file_run run) override;

  std::size_t sends = 0;
  std::size_t runs = 0;
  std::uint64_t first_tick = 0;
  std::uint64_t last_tick = 0;
};

// True when the tracks' sends, track after track, are already in the order
// of time: each track's come at or after the last of the tracks before it.
bool sends_in_file_order(const std::vector<send_tally>& tracks);

// Copies the sends into the stream as they come, each run with its origin.
class stream_writer final : public send_sink {
 public:
  explicit stream_writer(carried_messages& out) : out_(out) {}

  void begin_send(std::uint64_t tick, std::size_t track,
                  file_run first) override;
  void add_run(file_run run) override;

 private:
  carried_messages& out_;
};

// Keeps the sends of tracks whose times interleave, to write them in the
// order of time: by tick, ties to the lower track, and within a track in
// file order.
class send_merger final : public send_sink {
 public:
  send_merger(std::size_t tracks, std::size_t sends, std::size_t runs);

  void begin_send(std::uint64_t tick, std::size_t track,
                  file_run first) override;
  void add_run(file_run run) override;

  void write(stream_writer& out) const;

 private:
  struct timed_send {
    std::uint64_t tick = 0;
    std::size_t first_run = 0;
    std::size_t end_run = 0;
  };

  std::vector<timed_send> sends_;
  std::vector<file_run> runs_;
  std::vector<std::size_t> track_starts_;  // the first send of each track
};

}  // namespace velqora

#endif  // VELQORA_CARRIERS_SEND_ORDER_H_
