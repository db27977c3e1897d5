#ifndef VELQORA_TOOLS_WRK_SCRIPT_H_
#define VELQORA_TOOLS_WRK_SCRIPT_H_

#include <optional>
#include <span>
#include <string>

#include "script_parser.h"

namespace velqora::dump_builder {

// The Cakewalk work file a wrk directive starts, built up from the directives after it (see compile_script).
class wrk_script {
 public:
  // From the wrk directive; nothing on a fault, with `error` set.
  static std::optional<wrk_script> open(const directive& d,
                                        std::string& error);

  // A directive of the section.
  bool add(const directive& d, std::string& error);

  // Bytes as they stand (raw, dt1), where the section puts loose bytes.
  bool add_bytes(const directive& d, std::span<const std::uint8_t> part,
                 std::string& error);

  std::optional<bytes> finish(std::string& error) const;

 private:
  bytes body_;
};

}  // namespace velqora::dump_builder

#endif  // VELQORA_TOOLS_WRK_SCRIPT_H_
