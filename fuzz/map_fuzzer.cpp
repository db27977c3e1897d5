// libFuzzer target over the resource map reader: the input is a map, of any
// layout or none; its first byte says which volumes the folder has. Besides
// the sanitizers' checks: a map either is refused or reads as one layout.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "carriers/sci/resource_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t volumes = data[0];
  const velqora::byte_span map(data + 1, size - 1);
  const auto reading = velqora::read_resource_map(
      map,
      [&](std::uint32_t volume) {
        return volume < 8 && (volumes >> volume) & 1;
      },
      velqora::patch_type, 1);
  if (const auto* found = std::get_if<velqora::map_reading>(&reading)) {
    if (found->views.size() > 10) std::abort();
  }
  return 0;
}
