#ifndef VELQORA_TOOLS_SIERRA_SCRIPT_H_
#define VELQORA_TOOLS_SIERRA_SCRIPT_H_

#include <array>
#include <optional>
#include <span>
#include <string>

#include "script_parser.h"

namespace velqora::dump_builder {

// The Sierra patch resource a sierra directive starts, built up from the
// part directives after it (see compile_script). The parts go into the file
// in the resource's own order, whatever the order of the script.
class sierra_script {
 public:
  // From the sierra directive; nothing on a fault, with `error` set.
  static std::optional<sierra_script> open(const directive& sierra,
                                           std::string& error);

  // One part of the resource.
  bool add(const directive& d, std::string& error);

  // Bytes as they stand after the parts (raw, dt1), for sizes that do not
  // add up.
  void add_bytes(std::span<const std::uint8_t> part);

  std::optional<bytes> finish(std::string& error) const;

 private:
  enum part {
    after_text,
    before_text,
    goodbye_text,
    settings,
    first_patches,
    timbres,
    more_patches,
    rhythm,
    partial_reserve,
    part_count
  };

  std::size_t line_ = 0;
  bool header_ = true;
  std::array<std::optional<bytes>, part_count> parts_;
  bytes after_parts_;
};

}  // namespace velqora::dump_builder

#endif  // VELQORA_TOOLS_SIERRA_SCRIPT_H_
