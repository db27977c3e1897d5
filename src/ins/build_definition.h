#ifndef VELQORA_INS_BUILD_DEFINITION_H_
#define VELQORA_INS_BUILD_DEFINITION_H_

#include <string>
#include <string_view>

#include "dump/output_channels.h"
#include "dump/timbre_name.h"

namespace velqora {

// The stages after the output file exists, in their fixed order: the preset
// names, the dump's memory timbres, the patch list, then the definition's
// text. Pure: everything it has to say goes through `out`.
std::string build_instrument_definition(byte_span dump,
                                        std::string_view bank_title,
                                        output_channels& out);

}  // namespace velqora

#endif  // VELQORA_INS_BUILD_DEFINITION_H_
