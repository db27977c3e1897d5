#ifndef VELQORA_WRITERS_DOMINO_H_
#define VELQORA_WRITERS_DOMINO_H_

#include <string>

#include "bank/bank.h"

namespace velqora {

// A Domino module definition (".xml" in Domino's Module folder), declared
// Shift_JIS as Domino's own: the 128 programs as PC 1 to 128, each with one
// Bank without MSB or LSB (no bank select is sent), and a drum set with the
// rhythm key names. Every character beyond ASCII is written as an XML
// character reference, so the bytes are ASCII, valid in Shift_JIS, and no
// name is lost to the code page.
std::string write_domino_module(const bank& names);

}  // namespace velqora

#endif  // VELQORA_WRITERS_DOMINO_H_
