#ifndef VELQORA_CLI_MAPPED_FILE_H_
#define VELQORA_CLI_MAPPED_FILE_H_

#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

#include "dump/timbre_name.h"

namespace velqora {

// The bytes of a regular file, mapped read-only into memory. Its pages come
// straight from the system's file cache, a few dozen at a fault, where
// reading the file would copy it into fresh pages of the program's own, one
// fault each: for a song of a megabyte that is most of the run's time.
class mapped_file {
 public:
  // The whole of `file`, which is `size` bytes; nothing where the system
  // cannot map it (a pipe, an empty file, a system without mappings), and
  // the caller reads the file instead.
  static std::optional<mapped_file> map(std::FILE* file, std::uint64_t size);

  mapped_file(mapped_file&& other) noexcept;
  mapped_file& operator=(mapped_file&& other) noexcept;
  mapped_file(const mapped_file&) = delete;
  ~mapped_file();

  byte_span bytes() const { return bytes_; }

 private:
  explicit mapped_file(byte_span bytes) : bytes_(bytes) {}

  byte_span bytes_;
};

}  // namespace velqora

#endif  // VELQORA_CLI_MAPPED_FILE_H_
