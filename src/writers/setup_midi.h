#ifndef VELQORA_WRITERS_SETUP_MIDI_H_
#define VELQORA_WRITERS_SETUP_MIDI_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "bank/bank.h"

namespace velqora {

// Milliseconds to wait after a set-up message of `size` bytes (F0 to F7)
// before the next, so that every MT-32, a first-generation unit's small
// input buffer included, takes every byte: the bytes' time on the wire at
// 31,250 baud (0.32 ms each), rounded up, and 40 ms for the device to
// store them; 300 ms after a reset.
std::uint64_t setup_gap_ms(std::size_t size, bool reset);

// The set-up as a Standard MIDI File (".mid"): format 0, one track, 500
// ticks a quarter at 500,000 µs a quarter, so a tick is a millisecond. The
// track is named "MT-32 set-up" and sets that tempo at time 0; then each
// message of for_each_setup_message is one complete SysEx event (F0, its
// length, the bytes after F0 up to F7), the first at time 0, each after the
// last by that one's setup_gap_ms; the end of the track stands one gap
// after the last message, where the music may start.
std::string write_setup_midi(const bank& names);

// The whole time the set-up takes, in milliseconds: the end of the track.
std::uint64_t setup_send_ms(const bank& names);

// "The set-up: N messages, S.SSS s to send; start the music after it.\n"
std::string setup_midi_summary(const bank& names);

}  // namespace velqora

#endif  // VELQORA_WRITERS_SETUP_MIDI_H_
