#ifndef VELQORA_DUMP_RECORDING_CHANNELS_H_
#define VELQORA_DUMP_RECORDING_CHANNELS_H_

#include <string>
#include <string_view>

#include "dump/output_channels.h"

namespace velqora {

// Keeps what the stages write, channel by channel: for a front end that
// shows it elsewhere (the web page) and for tests.
class recording_channels final : public output_channels {
 public:
  void print(std::string_view text) override { console.append(text); }
  void log(std::string_view text) override { run_log.append(text); }
  void warn(std::string_view text) override { diagnostics.append(text); }

  std::string console;
  std::string run_log;
  std::string diagnostics;
};

}  // namespace velqora

#endif  // VELQORA_DUMP_RECORDING_CHANNELS_H_
