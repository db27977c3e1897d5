#ifndef VELQORA_WRITERS_CUBASE_DRUMS_H_
#define VELQORA_WRITERS_CUBASE_DRUMS_H_

#include <string>

#include "bank/bank.h"

namespace velqora {

// A Cubase and Nuendo drum map (".drm", UTF-8 XML, loaded in Drum Map
// Setup): all 128 notes in order, as Cubase expects, each rhythm key with its
// name and every other note with an empty one, on the rhythm part's channel.
std::string write_cubase_drum_map(const bank& names);

}  // namespace velqora

#endif  // VELQORA_WRITERS_CUBASE_DRUMS_H_
