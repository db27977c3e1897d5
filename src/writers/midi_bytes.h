#ifndef VELQORA_WRITERS_MIDI_BYTES_H_
#define VELQORA_WRITERS_MIDI_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace velqora {

// The numbers of a Standard MIDI File, as the writers of .mid files append
// them.

// `value` in `bytes` bytes, the most significant first (chunk lengths, the
// header's words, a tempo's three bytes).
inline void append_big_endian(std::string& out, std::uint64_t value,
                              std::size_t bytes) {
  for (std::size_t i = bytes; i-- > 0;) {
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

// A variable-length quantity (delta times, event lengths): seven bits a
// byte, the most significant first, the top bit set on all but the last.
inline void append_quantity(std::string& out, std::uint64_t value) {
  std::uint8_t groups[10];
  std::size_t count = 0;
  do {
    groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count-- > 0) {
    out.push_back(static_cast<char>(groups[count] | (count > 0 ? 0x80 : 0)));
  }
}

}  // namespace velqora

#endif  // VELQORA_WRITERS_MIDI_BYTES_H_
