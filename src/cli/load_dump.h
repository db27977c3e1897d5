#ifndef VELQORA_CLI_LOAD_DUMP_H_
#define VELQORA_CLI_LOAD_DUMP_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/read_bank.h"
#include "cli/console_log.h"
#include "dump/byte_source.h"

namespace velqora {

// An input file read in blocks, never whole. A regular file can be read a
// second time; a pipe or a FIFO cannot.
class file_source final : public byte_source {
 public:
  file_source(file_handle file, std::string path);

  std::size_t read(std::span<std::uint8_t> into) override;
  bool failed() const override { return !reason_.empty(); }
  bool rewind() override;

  // The name as the user typed it, or with ".SYX" added.
  const std::string& path() const { return path_; }
  // The size the file system gave for a regular file; 0 for a pipe.
  std::uint64_t expected_size() const { return expected_size_; }
  bool regular() const { return regular_; }
  std::FILE* handle() const { return file_.get(); }
  // Why the last read failed.
  const std::string& reason() const { return reason_; }

 private:
  file_handle file_;
  std::string path_;
  bool regular_ = false;
  // What the file system said the size was; a regular file that ends before
  // it was cut during the run.
  std::uint64_t expected_size_ = 0;
  std::uint64_t read_ = 0;
  std::string reason_;
};

// Opens `path` for reading raw bytes; a folder counts as a file that cannot
// be opened.
file_handle open_for_reading(const std::string& path);

// Finds the dump that the first argument names, trying it with ".SYX" added
// when it holds no "." and cannot be opened as typed, and opens it. Nothing
// when the dump cannot be found; what happened has been reported.
std::optional<file_source> load_dump(std::string_view first_argument,
                                     console_log& out);

// Reports a reading of `input` that gave no bank: on standard error and in
// the log.
void report_read_failure(const file_source& input, read_failure failure,
                         console_log& out);

// Reads the whole of `input` into `bytes`, for inputs that are read whole
// before they become a dump (a carrier that merges tracks). False when the
// read failed or the input holds more than `cap` bytes; `too_large` says
// which.
bool read_whole(byte_source& input, std::size_t cap,
                std::vector<std::uint8_t>& bytes, bool& too_large);

}  // namespace velqora

#endif  // VELQORA_CLI_LOAD_DUMP_H_
