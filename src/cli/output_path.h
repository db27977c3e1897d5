#ifndef VELQORA_CLI_OUTPUT_PATH_H_
#define VELQORA_CLI_OUTPUT_PATH_H_

#include <optional>
#include <string>
#include <string_view>

#include "cli/console_log.h"
#include "writers/formats.h"

namespace velqora {

struct output_file {
  std::string path;
  file_handle stream;
};

// The path that the second argument names, with the format's extension
// (".INS" for an instrument definition) added when it holds no ".", created
// new for writing. Nothing when a file is already there (it
// is never touched) or the file cannot be created; what happened has been
// reported.
std::optional<output_file> resolve_output_path(std::string_view second_argument,
                                               const names_format& format,
                                               console_log& out);

}  // namespace velqora

#endif  // VELQORA_CLI_OUTPUT_PATH_H_
