#ifndef VELQORA_CLI_LOAD_DUMP_H_
#define VELQORA_CLI_LOAD_DUMP_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/console_log.h"

namespace velqora {

// Opens `path` for reading raw bytes; a folder counts as a file that cannot
// be opened.
file_handle open_for_reading(const std::string& path);

// Finds the dump that the first argument names, trying it with ".SYX" added
// when it holds no "." and cannot be opened as typed, and reads the whole
// file. Nothing when the dump cannot be found or read; what happened has
// been reported.
std::optional<std::vector<std::uint8_t>> load_dump(
    std::string_view first_argument, console_log& out);

}  // namespace velqora

#endif  // VELQORA_CLI_LOAD_DUMP_H_
