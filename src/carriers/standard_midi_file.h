#ifndef VELQORA_CARRIERS_STANDARD_MIDI_FILE_H_
#define VELQORA_CARRIERS_STANDARD_MIDI_FILE_H_

#include <variant>

#include "carriers/carried_messages.h"
#include "dump/timbre_name.h"

namespace velqora {

// A file that starts with a header chunk ("MThd"), whatever its name.
bool is_standard_midi_file(byte_span file);

// The system-exclusive messages of a Standard MIDI File in the order a player
// sends them: F0 events (with their continuation packets) as F0 and their
// bytes, escapes (F7 events outside a message) as their bytes. Formats 0 and
// 1 merge the tracks by absolute tick, ties going to the lower track and,
// within a track, to the earlier event; an F0 event and its continuation
// packets stay together at the tick of the F0 event. Format 2 plays its
// tracks one after the other.
//
// Every MTrk chunk of the file is read, whatever track count the header
// names; chunks of other types are skipped. A track whose length is 0 (a
// capture never stopped) or runs past the end of the file is read to the
// end of the file, and noted as damage. Reading goes on after damage
// wherever the chunk lengths still show where the next track starts, and
// `damage` names the first damage met reading the file from start to end.
//
// A header that cannot be read is refused: a file shorter than the 14 bytes
// of a header chunk, a header chunk shorter than 6 bytes, a format past 2.
std::variant<carried_messages, carrier_refusal> read_standard_midi_file(
    byte_span file);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_STANDARD_MIDI_FILE_H_
