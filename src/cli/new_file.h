#ifndef VELQORA_CLI_NEW_FILE_H_
#define VELQORA_CLI_NEW_FILE_H_

#include <string>

#include "cli/console_log.h"

namespace velqora {

// Creates `path` for writing raw bytes only if no file of that name exists,
// in one step, so that a file which appears after any earlier check is still
// never overwritten. Null on failure, with errno set (EEXIST when the file
// is there).
file_handle create_new_file(const std::string& path);

}  // namespace velqora

#endif  // VELQORA_CLI_NEW_FILE_H_
