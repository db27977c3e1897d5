#ifndef VELQORA_TOOLS_WRK_SCRIPT_H_
#define VELQORA_TOOLS_WRK_SCRIPT_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "script_parser.h"

namespace velqora::dump_builder {

// The Cakewalk work file a wrk directive starts, built up from the
// directives after it (see compile_script): the header, the loose bytes
// given before any chunk, the chunks in script order, then the end chunk.
class wrk_script {
 public:
  // From the wrk directive; nothing on a fault, with `error` set.
  static std::optional<wrk_script> open(const directive& d, std::string& error);

  // A chunk: wrk-chunk or sysex-bank.
  bool add(const directive& d, std::string& error);

  // Bytes as they stand (raw, dt1): into the data of the last chunk, or
  // after the header before any chunk.
  bool add_bytes(const directive& d, std::span<const std::uint8_t> part,
                 std::string& error);

  std::optional<bytes> finish(std::string& error) const;

 private:
  struct chunk {
    std::uint8_t id = 0;
    std::optional<std::uint32_t> length;
    bool bank = false;
    // A bank's fields; the data length is that of `data` unless given.
    std::uint32_t number = 0;
    std::optional<std::uint32_t> size;
    bool autosend = false;
    std::uint32_t port = 0;
    std::string name;
    bytes data;
  };

  std::uint8_t major_ = 3;
  std::uint8_t minor_ = 1;
  bool ended_ = true;
  bytes lead_;
  std::vector<chunk> chunks_;
};

}  // namespace velqora::dump_builder

#endif  // VELQORA_TOOLS_WRK_SCRIPT_H_
