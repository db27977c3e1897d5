#ifndef VELQORA_BANK_CLASSIC_NOTE_H_
#define VELQORA_BANK_CLASSIC_NOTE_H_

#include <cstddef>
#include <string>

#include "bank/bank.h"

namespace velqora {

// Programs that the note lists by number before it stops at "...".
inline constexpr std::size_t classic_note_listed = 10;

// The note that goes with a raw dump's classic instrument definition when
// it names programs otherwise than the device plays them, one line:
// "note: 3 programs are named by the classic reading, not as the device
// plays them (3, 17, 45); --device-names writes the .INS with the device's
// names".
// The count is exact; the first `classic_note_listed` programs are listed.
// Empty when every name agrees, or the bank has no classic reading.
std::string classic_reading_note(const bank& names);

}  // namespace velqora

#endif  // VELQORA_BANK_CLASSIC_NOTE_H_
