// libFuzzer target over one SCI unpacker, chosen when building by
// VELQORA_UNPACK_METHOD (a name of sci_compression): one source, a program
// per method. The first two bytes, little-endian, are the declared size (at
// most 64 KiB, so that inputs stay small); the rest is the packed data.
// Besides the sanitizers' checks: a success is exactly the declared size,
// and a refusal gives a reason in the carriers' form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "carriers/sci/unpack.h"

namespace {

constexpr velqora::sci_compression method =
    velqora::sci_compression::VELQORA_UNPACK_METHOD;

void require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 2) return 0;
  const std::size_t declared = data[0] | std::size_t{data[1]} << 8;
  const auto result = velqora::sci_unpack(
      method, velqora::byte_span(data + 2, size - 2), declared);
  if (const auto* out = std::get_if<std::vector<std::uint8_t>>(&result)) {
    require(out->size() == declared);
  } else {
    const std::string& reason =
        std::get<velqora::carrier_refusal>(result).reason;
    require(reason.starts_with("the ") && reason.back() != '.');
  }
  return 0;
}
