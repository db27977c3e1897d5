#ifndef VELQORA_CARRIERS_RIFF_MIDI_H_
#define VELQORA_CARRIERS_RIFF_MIDI_H_

#include <variant>

#include "carriers/carried_messages.h"
#include "dump/timbre_name.h"

namespace velqora {

// A RIFF MIDI file: "RIFF", a size, then "RMID", whatever its name.
bool is_riff_midi(byte_span file);

// The messages of the Standard MIDI File in the first "data" chunk, with
// offsets of the RIFF file. Other chunks ("LIST", "DLS ") are passed over.
// A RIFF size that disagrees with the file is damage, not a refusal: the
// chunks are walked to the end of the file. Refused: no "data" chunk, or
// one that holds no readable Standard MIDI File.
std::variant<carried_messages, carrier_refusal> read_riff_midi(byte_span file);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_RIFF_MIDI_H_
