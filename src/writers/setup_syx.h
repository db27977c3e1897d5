#ifndef VELQORA_WRITERS_SETUP_SYX_H_
#define VELQORA_WRITERS_SETUP_SYX_H_

#include <string>

#include "bank/bank.h"

namespace velqora {

// The set-up as a SysEx file (".syx"): the DT1 messages of
// for_each_setup_message, back to back, nothing between them. Empty when
// the input wrote nothing the device keeps.
std::string write_setup_syx(const bank& names);

// "The set-up: N messages, B bytes.\n"
std::string setup_syx_summary(const bank& names);

}  // namespace velqora

#endif  // VELQORA_WRITERS_SETUP_SYX_H_
