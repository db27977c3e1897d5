#ifndef VELQORA_WRITERS_REAPER_NOTES_H_
#define VELQORA_WRITERS_REAPER_NOTES_H_

#include <string>

#include "bank/bank.h"

namespace velqora {

// REAPER's note names (a ".txt" loaded in the MIDI editor with File >
// Note/CC names): the comment line REAPER's own saves begin with, then
// "<key> <name>" for each named rhythm key. UTF-8, CR LF.
std::string write_reaper_note_names(const bank& names);

}  // namespace velqora

#endif  // VELQORA_WRITERS_REAPER_NOTES_H_
