#include "cli/console_log.h"

#include <cerrno>
#include <cstring>

namespace velqora {

void console_log::print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void console_log::log(std::string_view text) {
  if (!log_) return;
  std::size_t start = 0;
  while (start < text.size()) {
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
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
}

void console_log::error(std::string_view text) {
  warn(text);
  log(text);
}

bool console_log::open_log(const std::string& path, std::string& reason) {
  log_.reset(std::fopen(path.c_str(), "wb"));
  if (!log_) {
    reason = system_reason();
    return false;
  }
  return true;
}

bool console_log::close_log() {
  if (!log_) return true;
  const bool closed = std::fclose(log_.release()) == 0;
  return closed && !log_failed_;
}

std::string system_reason() { return std::strerror(errno); }

}  // namespace velqora
