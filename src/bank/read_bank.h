#ifndef VELQORA_BANK_READ_BANK_H_
#define VELQORA_BANK_READ_BANK_H_

#include <string>

#include "bank/bank.h"
#include "dump/output_channels.h"
#include "dump/timbre_name.h"

namespace velqora {

// The stages that name the bank, in their fixed order: the dump's memory
// timbres, then the patch list, with their progress on the console and in
// the log, and its notes about the dump on the diagnostics channel; the
// rhythm key names and the parts' channels come from the same walk.
bank read_bank(byte_span dump, std::string title, output_channels& out);

}  // namespace velqora

#endif  // VELQORA_BANK_READ_BANK_H_
