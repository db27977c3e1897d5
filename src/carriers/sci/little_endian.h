#ifndef VELQORA_CARRIERS_SCI_LITTLE_ENDIAN_H_
#define VELQORA_CARRIERS_SCI_LITTLE_ENDIAN_H_

#include <cstddef>
#include <cstdint>

#include "dump/timbre_name.h"

namespace velqora {

// The 16- and 32-bit little-endian numbers of Sierra's maps and volume
// headers. The caller has checked that the bytes are there.
inline std::uint32_t u16_at(byte_span bytes, std::size_t at) {
  return bytes[at] | static_cast<std::uint32_t>(bytes[at + 1]) << 8;
}

inline std::uint32_t u32_at(byte_span bytes, std::size_t at) {
  return u16_at(bytes, at) | u16_at(bytes, at + 2) << 16;
}

}  // namespace velqora

#endif  // VELQORA_CARRIERS_SCI_LITTLE_ENDIAN_H_
