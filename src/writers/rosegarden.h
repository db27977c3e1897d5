#ifndef VELQORA_WRITERS_ROSEGARDEN_H_
#define VELQORA_WRITERS_ROSEGARDEN_H_

#include <string>

#include "bank/bank.h"

namespace velqora {

// A Rosegarden device file (".rgd", imported in Manage MIDI Devices): UTF-8
// XML shaped like the MT-32 device Rosegarden ships, gzip-compressed as
// Rosegarden writes its own. One device named after the title, with a
// melodic bank of the 128 programs and a percussion bank whose one program
// uses a key mapping of the rhythm key names.
std::string write_rosegarden_device(const bank& names);

// The same document before compression, for tests and tools.
std::string rosegarden_document(const bank& names);

}  // namespace velqora

#endif  // VELQORA_WRITERS_ROSEGARDEN_H_
