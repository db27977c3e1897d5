/*
 * Opens an input dump and hands out its bytes in blocks, keeping count so that a file which ends
 * short is told from one read to its end. A failure is kept as text in `reason_`, and once that is
 * set `read` gives 0 and `rewind` refuses. Since 0 bytes means both the end and a failure, callers
 * ask `failed()` after it, as `read_whole` does.
 */
#include "cli/load_dump.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "cli/file_names.h"
#include "cli/folder_files.h"

namespace velqora {

file_source::file_source(file_handle file, std::string path)
    : file_(std::move(file)), path_(std::move(path)) {
  // The reader asks for whole blocks: they go straight from the system to
  // its buffer, with no copy through the stream's own.
  std::setvbuf(file_.get(), nullptr, _IONBF, 0);
#ifdef _WIN32
  struct _stati64 status;
  const bool known = _fstati64(_fileno(file_.get()), &status) == 0;
  regular_ = known && (status.st_mode & _S_IFMT) == _S_IFREG;
#else
  struct stat status;
  const bool known = fstat(fileno(file_.get()), &status) == 0;
  regular_ = known && S_ISREG(status.st_mode);
#endif
  // For a pipe the size stays 0, so its end is not taken for a file cut short.
  if (regular_) expected_size_ = static_cast<std::uint64_t>(status.st_size);
}

std::size_t file_source::read(std::span<std::uint8_t> into) {
  if (failed() || into.empty()) return 0;
  const std::size_t got = std::fread(into.data(), 1, into.size(), file_.get());
  read_ += got;
  // Bytes that arrived before an error or an early end are handed over first; the cause is looked
  // for once a call gets none.
  if (got > 0) return got;
  if (std::ferror(file_.get())) {
    reason_ = system_reason();
  } else if (read_ < expected_size_) {
    reason_ = "the file ended after " + std::to_string(read_) + " of " +
              std::to_string(expected_size_) + " bytes";
  }
  return 0;
}

bool file_source::rewind() {
  if (!regular_ || failed()) return false;
  if (std::fseek(file_.get(), 0, SEEK_SET) != 0) return false;
  // Without this a second pass would add to the first: 100 bytes read, then 40 of a file since
  // cut, make 140, and the shortfall against 100 would go unnoticed.
  read_ = 0;
  return true;
}

file_handle open_for_reading(const std::string& path) {
  // On POSIX systems fopen can open a folder for reading, and only the read would fail.
  if (is_folder(path)) return nullptr;
  return file_handle(open_file(path, "rb"));
}

std::optional<file_source> load_dump(std::string_view first_argument,
                                     console_log& out) {
  std::string path(first_argument);
  file_handle file = open_for_reading(path);
  if (!file) {
    // A "." anywhere, in a folder's name too, counts as an extension.
    if (path.find('.') != std::string::npos) {
      out.print("File \"" + path + "\" not exist.\n");
      out.log("File \"" + logged_name(path) + "\" does not exist.\n");
      return std::nullopt;
    }
    out.log(
        "No extension found in first argument and file does not exist.\n"
        "Adding SYX extension...\n");
    path += ".SYX";
    file = open_for_reading(path);
    if (!file) {
      const std::string failed = "Failed.\n\nFile \"";
      out.print(failed + path + "\" does not exist.\n");
      out.log(failed + logged_name(path) + "\" does not exist.\n");
      return std::nullopt;
    }
    out.log("Success! \"" + logged_name(path) + "\" file found!\n\n");
  }
  return file_source(std::move(file), std::move(path));
}

void report_read_failure(const file_source& input, read_failure failure,
                         console_log& out) {
  // A refused `rewind` sets no reason in the source, so this case brings its own text.
  const std::string reason =
      failure == read_failure::input_read_once
          ? "it can be read only once, and it writes patch memory in more "
            "pieces than one reading keeps"
          : input.reason();
  out.error_naming("Cannot read \"", input.path(), "\": " + reason + "\n");
}

bool read_whole(byte_source& input, std::size_t cap,
                std::vector<std::uint8_t>& bytes, bool& too_large) {
  bytes.clear();
  too_large = false;
  std::array<std::uint8_t, 64 * 1024> block;
  for (;;) {
    const std::size_t got = input.read(block);
    if (got == 0) break;
    // `bytes` never outgrows `cap`, so the subtraction cannot wrap. With a cap of 100000, a first
    // block of 65536 leaves room for 34464, and a second full block is refused before it is added.
    if (got > cap - bytes.size()) {
      too_large = true;
      return false;
    }
    bytes.insert(bytes.end(), block.begin(), block.begin() + got);
  }
  return !input.failed();
}

}  // namespace velqora
