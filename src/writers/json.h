#ifndef VELQORA_WRITERS_JSON_H_
#define VELQORA_WRITERS_JSON_H_

#include <string>

#include "bank/bank.h"

namespace velqora {

// The bank as JSON for scripts (".json"), in the schema docs/formats.md
// documents: the title (its bytes in hex and as readable text), the 128
// patches, the named rhythm keys, each with its name as the bank holds it,
// as readable text and where it came from, the parts' MIDI channels, and the
// songs the input carries (the bank's `songs`, [] when it has none): each
// one's file, source, outcome ("music", "no music", "digital", "damaged"),
// reason (a damaged one's), whether --songs writes it, length in
// milliseconds and as "m:ss", channels and programs.
// UTF-8, CR LF. Keys are only ever added to it, never renamed.
std::string write_bank_json(const bank& names);

}  // namespace velqora

#endif  // VELQORA_WRITERS_JSON_H_
