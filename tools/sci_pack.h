#ifndef VELQORA_TOOLS_SCI_PACK_H_
#define VELQORA_TOOLS_SCI_PACK_H_

#include <cstdint>
#include <span>
#include <vector>

#include "carriers/sci/unpack.h"

// Packers for the ways Sierra's SCI engines store resources, to make test
// volumes: what they make is what the engines' own unpackers take, and
// sci_unpack(method, sci_pack(method, bytes), bytes.size()) gives `bytes`.
namespace velqora::dump_builder {

// `bytes` packed with `method`; DCL with the settings Sierra's SCI1.1 data
// use (binary literals, a 4 KiB window).
std::vector<std::uint8_t> sci_pack(velqora::sci_compression method,
                                   std::span<const std::uint8_t> bytes);

struct dcl_settings {
  bool ascii_literals = false;   // literals by the fixed table, not 8 bits
  std::uint8_t window_bits = 6;  // 4, 5 or 6: a window of 1, 2 or 4 KiB
};

// `bytes` DCL-imploded with the given settings.
std::vector<std::uint8_t> sci_pack_dcl(std::span<const std::uint8_t> bytes,
                                       const dcl_settings& settings);

}  // namespace velqora::dump_builder

#endif  // VELQORA_TOOLS_SCI_PACK_H_
