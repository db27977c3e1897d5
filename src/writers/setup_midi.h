#ifndef VELQORA_WRITERS_SETUP_MIDI_H_
#define VELQORA_WRITERS_SETUP_MIDI_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "bank/bank.h"
#include "writers/setup_schedule.h"

namespace velqora {

// The set-up as a Standard MIDI File (".mid"): format 0, one track, 500
// ticks a quarter at 500,000 µs a quarter, so a tick is a millisecond. The
// track is named "MT-32 set-up" and sets that tempo at time 0; then each
// message of for_each_setup_message is one complete SysEx event (F0, its
// length, the bytes after F0 up to F7) at its time in schedule_setup; the
// end of the track stands at the schedule's end, where the music may start.
std::string write_setup_midi(const bank& names);

// The whole time the set-up takes, in milliseconds: the end of the track.
std::uint64_t setup_send_ms(const bank& names);

// "The set-up: N messages, S.SSS s to send; start the music after it.\n"
std::string setup_midi_summary(const bank& names);

}  // namespace velqora

#endif  // VELQORA_WRITERS_SETUP_MIDI_H_
