#ifndef VELQORA_WRITERS_LISTING_H_
#define VELQORA_WRITERS_LISTING_H_

#include <string>

#include "bank/bank.h"

namespace velqora {

// The bank as a table to read on a terminal (--list): the title, then the
// 128 programs and the named rhythm keys, each with its name (as the newer
// formats show it) and the timbre it comes from; then, when the bank lists
// songs, a blank line and a table of them: file, length, channels, programs
// and source. UTF-8, "\n" line ends.
std::string bank_listing(const bank& names);

}  // namespace velqora

#endif  // VELQORA_WRITERS_LISTING_H_
