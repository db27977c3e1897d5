#ifndef VELQORA_DUMP_BYTE_SCAN_H_
#define VELQORA_DUMP_BYTE_SCAN_H_

#include <cstddef>
#include <cstdint>

namespace velqora {

// The word-at-a-time loops that framing every message of a dump comes down
// to; a dump of hundreds of megabytes is framed at close to memory speed.

// Offset from `data` of the first byte of 0x80 or more (a MIDI status byte)
// among the first `size`, or `size` when there is none.
std::size_t find_status_byte(const std::uint8_t* data, std::size_t size);

// The sum of the first `size` bytes at `data`.
std::uint64_t byte_sum(const std::uint8_t* data, std::size_t size);

}  // namespace velqora

#endif  // VELQORA_DUMP_BYTE_SCAN_H_
