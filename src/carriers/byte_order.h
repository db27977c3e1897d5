#ifndef VELQORA_CARRIERS_BYTE_ORDER_H_
#define VELQORA_CARRIERS_BYTE_ORDER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dump/timbre_name.h"

namespace velqora {

// The numbers of the containers' headers and chunks: little-endian in
// Sierra's maps and volume headers, RIFF and Cakewalk work files,
// big-endian in Standard MIDI Files and IFF (XMIDI). The caller has checked
// that the bytes are there.
inline std::uint32_t u16_at(byte_span bytes, std::size_t at) {
  return bytes[at] | static_cast<std::uint32_t>(bytes[at + 1]) << 8;
}

inline std::uint32_t u32_at(byte_span bytes, std::size_t at) {
  return u16_at(bytes, at) | u16_at(bytes, at + 2) << 16;
}

inline std::uint32_t big_endian_u16_at(byte_span bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 8 | bytes[at + 1];
}

inline std::uint32_t big_endian_u32_at(byte_span bytes, std::size_t at) {
  return big_endian_u16_at(bytes, at) << 16 | big_endian_u16_at(bytes, at + 2);
}

// Whether the four bytes at `at` are the chunk id `id` ("MThd", "RIFF").
inline bool has_id(byte_span bytes, std::size_t at, const char (&id)[5]) {
  return std::memcmp(bytes.data() + at, id, 4) == 0;
}

}  // namespace velqora

#endif  // VELQORA_CARRIERS_BYTE_ORDER_H_
