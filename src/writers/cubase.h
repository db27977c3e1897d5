#ifndef VELQORA_WRITERS_CUBASE_H_
#define VELQORA_WRITERS_CUBASE_H_

#include <string>

#include "bank/bank.h"

namespace velqora {

// A Cubase and Nuendo patch-name script ("[cubase parse file]", installed
// with the MIDI Device Manager): the header, one mode and one group named
// after the title, and "[p2, N, 0, 0] name" for programs 0 to 127 (the MT-32
// ignores bank select, so sending 0, 0 is harmless). Plain ASCII with CR LF,
// as Cubase's own scripts: each other character becomes "?".
std::string write_cubase_script(const bank& names);

}  // namespace velqora

#endif  // VELQORA_WRITERS_CUBASE_H_
