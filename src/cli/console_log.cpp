/*
 * Sends text to the console and to the run log, either of which can be held back in a string
 * first. While its hold flag is set, print() or log() only appends; a release clears the flag and
 * passes the string through the same function again. Warnings go past the hold, and a failed log
 * write is remembered until close_log() reports it.
 */
#include "cli/console_log.h"

#include <cerrno>
#include <cstring>

#include "cli/file_names.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace velqora {

namespace {

void write_console(std::string_view text, std::FILE* stream) {
#ifdef _WIN32
  const HANDLE handle =
      GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // GetConsoleMode fails for a file or a pipe, so redirected output falls through to the plain
  // byte write.
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    // WriteConsoleW bypasses the stdio buffer; text still in there would otherwise show up after
    // this.
    std::fflush(stream);
    const std::wstring wide = wide_text(text);
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()),
                  &written, nullptr);
    return;
  }
#endif
  std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace

void console_log::print(std::string_view text) {
  if (holding_) {
    held_.append(text);
  } else {
    write_console(text, stdout);
  }
}

void console_log::release_console() {
  // Cleared first, or print() would append the held text to itself.
  holding_ = false;
  print(held_);
  held_.clear();
}

void console_log::drop_console() {
  holding_ = false;
  held_.clear();
}

void console_log::release_log() {
  holding_log_ = false;
  log(held_log_);
  held_log_.clear();
}

void console_log::drop_log() {
  holding_log_ = false;
  held_log_.clear();
}

void console_log::cut_held_ending(std::string_view ending) {
  for (std::string* held : {&held_, &held_log_}) {
    if (std::string_view(*held).ends_with(ending)) {
      held->resize(held->size() - ending.size());
    }
  }
}

void console_log::log(std::string_view text) {
  if (holding_log_) {
    held_log_.append(text);
    return;
  }
  // With no log open the text is lost, released text included.
  if (!log_) return;
  std::size_t start = 0;
  while (start < text.size()) {
    // "a\nb" is written as "a", CR LF, "b"; the unended "b" is continued by the next call.
    const std::size_t end = text.find('\n', start);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    if (std::fwrite(text.data() + start, 1, stop - start, log_.get()) !=
        stop - start) {
      log_failed_ = true;
    }
    if (end == std::string_view::npos) break;
    if (std::fputs("\r\n", log_.get()) == EOF) log_failed_ = true;
    start = end + 1;
  }
}

void console_log::warn(std::string_view text) {
  // Standard output is buffered, so it is flushed to keep earlier text ahead of the warning.
  std::fflush(stdout);
  write_console(text, stderr);
}

void console_log::error(std::string_view text) {
  warn(text);
  log(text);
}

void console_log::error_naming(std::string_view before, std::string_view name,
                               std::string_view after) {
  const std::string start(before);
  warn(start + std::string(name) + std::string(after));
  log(start + logged_name(name) + std::string(after));
}

bool console_log::open_log(const std::string& path, std::string& reason) {
  log_.reset(open_file(path, "wb"));
  if (!log_) {
    // Read at once, before another call can change errno.
    reason = system_reason();
    return false;
  }
  return true;
}

bool console_log::close_log() {
  if (!log_) return true;
  // fclose writes out what is still buffered, so its result counts too; release() keeps
  // `file_closer` from closing the file again.
  const bool closed = std::fclose(log_.release()) == 0;
  return closed && !log_failed_;
}

std::string system_reason() { return std::strerror(errno); }

}  // namespace velqora
