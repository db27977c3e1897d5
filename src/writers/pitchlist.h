#ifndef VELQORA_WRITERS_PITCHLIST_H_
#define VELQORA_WRITERS_PITCHLIST_H_

#include <string>

#include "bank/bank.h"

namespace velqora {

// A Studio One pitch list (".pitchlist", UTF-8 XML): the rhythm key names,
// titled after the bank. Studio One has no patch names, so the programs are
// not part of it.
std::string write_pitch_list(const bank& names);

}  // namespace velqora

#endif  // VELQORA_WRITERS_PITCHLIST_H_
