#ifndef VELQORA_INS_INSTRUMENT_DEFINITION_H_
#define VELQORA_INS_INSTRUMENT_DEFINITION_H_

#include <string>
#include <string_view>

#include "dump/output_channels.h"
#include "dump/patch_list.h"

namespace velqora {

// The instrument definition file: one patch names list of 128 entries titled
// "<title> Patch Bank" and one instrument of the same name that uses it for
// all banks. Every line ends in CR LF, on every platform, as sequencers
// expect. Names and title are written as they stand, trailing spaces
// included. Announces itself on the console and in the log.
std::string write_instrument_definition(std::string_view bank_title,
                                        const patch_list& patches,
                                        output_channels& out);

}  // namespace velqora

#endif  // VELQORA_INS_INSTRUMENT_DEFINITION_H_
