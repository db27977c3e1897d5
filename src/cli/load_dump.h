#ifndef VELQORA_CLI_LOAD_DUMP_H_
#define VELQORA_CLI_LOAD_DUMP_H_

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cli/console_log.h"
#include "dump/timbre_name.h"

namespace velqora {

// The input file's bytes in memory. The buffer is not cleared before the
// file is read into it: a dump of hundreds of megabytes is touched once.
class dump_image {
 public:
  byte_span bytes() const { return {data_.get(), size_}; }

 private:
  friend std::optional<dump_image> read_dump(std::FILE* file,
                                             const std::string& path,
                                             console_log& out);
  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Opens `path` for reading raw bytes; a folder counts as a file that cannot
// be opened.
file_handle open_for_reading(const std::string& path);

// Finds the dump that the first argument names, trying it with ".SYX" added
// when it holds no "." and cannot be opened as typed, and reads the whole
// file. Nothing when the dump cannot be found or read; what happened has
// been reported.
std::optional<dump_image> load_dump(std::string_view first_argument,
                                    console_log& out);

}  // namespace velqora

#endif  // VELQORA_CLI_LOAD_DUMP_H_
