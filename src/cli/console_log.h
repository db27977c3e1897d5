#ifndef VELQORA_CLI_CONSOLE_LOG_H_
#define VELQORA_CLI_CONSOLE_LOG_H_

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "dump/output_channels.h"

namespace velqora {

struct file_closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

// The program's channels: the console on standard output, diagnostics on
// standard error, and the run log once it is open. The log is a binary
// stream so that its CR LF line ends are the same on every platform.
//
// Console texts are UTF-8 on Windows, where file names are held so. A real
// console is written through the wide-character API, so that every name shows
// as typed; output redirected to a file or a pipe is the UTF-8 bytes, with CR
// LF line ends.
class console_log final : public output_channels {
 public:
  void print(std::string_view text) override;
  void log(std::string_view text) override;
  void warn(std::string_view text) override;

  // Creates or truncates the run log at `path`. On failure returns the
  // system's reason and leaves the log closed.
  bool open_log(const std::string& path, std::string& reason);
  // Flushes and closes the log; false when a write to it failed.
  bool close_log();

  // Keeps what print() is given instead of showing it, until
  // release_console() shows it or drop_console() forgets it: a listing shows
  // a run's console text only when the run was refused.
  void hold_console() { holding_ = true; }
  void release_console();
  void drop_console();
  // The same for what log() is given: --songs holds a set-up's refusal
  // until it knows whether the input has songs to write without one.
  void hold_log() { holding_log_ = true; }
  void release_log();
  void drop_log();
  // Cuts `ending` off what is held for the console and for the log, from
  // each that ends with it: a refusal's closing lines, for a run that goes
  // on.
  void cut_held_ending(std::string_view ending);

  // An error of the run: on standard error and, once it is open, in the log.
  void error(std::string_view text);
  // The same, for the text `before`, `name`, `after` that names a file: the
  // log writes the name as it writes every name (see logged_name).
  void error_naming(std::string_view before, std::string_view name,
                    std::string_view after);

 private:
  file_handle log_;
  bool log_failed_ = false;
  bool holding_ = false;
  std::string held_;
  bool holding_log_ = false;
  std::string held_log_;
};

// The system's words for the last failed call (errno).
std::string system_reason();

}  // namespace velqora

#endif  // VELQORA_CLI_CONSOLE_LOG_H_
