#ifndef VELQORA_DUMP_BANK_TITLE_H_
#define VELQORA_DUMP_BANK_TITLE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "dump/output_channels.h"
#include "dump/timbre_name.h"

namespace velqora {

// Length of the display text that an MT-32 shows, and so of a title taken
// from a dump. A title taken from the file name may be longer.
inline constexpr std::size_t display_text_length = 20;

// The title of the patch bank: the display text that the dump's first message
// sends to address 20 00 00, without leading spaces; or else `first_argument`
// up to its last ".". Logs how the title was found and the title itself.
std::string derive_bank_title(byte_span dump, std::string_view first_argument,
                              output_channels& out);

// The same for a set-up its carrier names (a Cakewalk SysEx bank): without
// display text, `bank_name` titles it, unless it holds nothing but spaces.
std::string derive_bank_title(byte_span dump, std::string_view first_argument,
                              std::string_view bank_name, output_channels& out);

// The last component of the folder path `path`, without the separators
// after it: "~/.dosbox/KYRANDIA/" gives "KYRANDIA". Both "/" and "\\" part
// components. A path of separators alone stays as it is.
std::string_view folder_name(std::string_view path);

// The title of a folder's set-up: the display text, or the bank name, as
// for a file; or else the folder's own name (see folder_name), whole, a "."
// in it included, since a folder's name has no extension. The log says the
// same as for a file's name.
std::string derive_folder_title(byte_span dump, std::string_view folder_path,
                                std::string_view bank_name,
                                output_channels& out);

}  // namespace velqora

#endif  // VELQORA_DUMP_BANK_TITLE_H_
