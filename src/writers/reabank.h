#ifndef VELQORA_WRITERS_REABANK_H_
#define VELQORA_WRITERS_REABANK_H_

#include <string>

#include "bank/bank.h"

namespace velqora {

// A REAPER bank (".reabank"): "Bank 0 0 <title>", then "<program> <name>"
// for programs 0 to 127, CR LF line ends, UTF-8 names as readable_text
// gives them. REAPER keeps drum note names elsewhere, so the rhythm keys are
// not part of it.
std::string write_reaper_bank(const bank& names);

}  // namespace velqora

#endif  // VELQORA_WRITERS_REABANK_H_
