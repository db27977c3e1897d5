#ifndef VELQORA_CLI_OUTPUT_PATH_H_
#define VELQORA_CLI_OUTPUT_PATH_H_

#include <optional>
#include <string>
#include <string_view>

#include "cli/console_log.h"

namespace velqora {

// The format of the file written, chosen by the output name's extension.
enum class output_format { ins, midnam, reabank };

// ".midnam" and ".reabank" in any case; everything else, a name without an
// extension included, is an instrument definition.
output_format format_of(std::string_view path);

struct output_file {
  std::string path;
  file_handle stream;
};

// The path that the second argument names, with ".INS" added when it holds
// no ".", created new for writing. Nothing when a file is already there (it
// is never touched) or the file cannot be created; what happened has been
// reported.
std::optional<output_file> resolve_output_path(std::string_view second_argument,
                                               console_log& out);

}  // namespace velqora

#endif  // VELQORA_CLI_OUTPUT_PATH_H_
