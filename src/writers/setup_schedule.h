#ifndef VELQORA_WRITERS_SETUP_SCHEDULE_H_
#define VELQORA_WRITERS_SETUP_SCHEDULE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "bank/bank.h"
#include "writers/setup_messages.h"

namespace velqora {

// Milliseconds to wait after a set-up message of `size` bytes (F0 to F7)
// before the next, so that every MT-32, a first-generation unit's small
// input buffer included, takes every byte: the bytes' time on the wire at
// 31,250 baud (0.32 ms each), rounded up, and 40 ms for the device to
// store them; 300 ms after a reset.
std::uint64_t setup_gap_ms(std::size_t size, bool reset);

// When one message of the set-up leaves: where it stands in the .syx (the
// messages back to back) and its time from the start of the send.
struct setup_send {
  std::size_t offset = 0;
  std::size_t size = 0;
  std::uint64_t time_ms = 0;
  bool reset = false;
};

// The whole send of a set-up, the one pacing that the .mid is written with
// and that any live sender (the web page over Web MIDI) follows: the
// messages of for_each_setup_message in their order, the first at 0, each
// after the last by that one's setup_gap_ms; `end_ms` is one gap after the
// last message, when the device has taken everything and music may start.
struct setup_schedule {
  std::vector<setup_send> messages;
  std::uint64_t end_ms = 0;
};

setup_schedule schedule_setup(const bank& names);

// Calls `send` with each message of for_each_setup_message and its time in
// that schedule, in one walk; returns the schedule's end. For a writer that
// needs the bytes and the times together (the .mid).
std::uint64_t for_each_timed_setup_message(
    const bank& names,
    const std::function<void(const setup_message&, std::uint64_t time_ms)>&
        send);

}  // namespace velqora

#endif  // VELQORA_WRITERS_SETUP_SCHEDULE_H_
