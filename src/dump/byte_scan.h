#ifndef VELQORA_DUMP_BYTE_SCAN_H_
#define VELQORA_DUMP_BYTE_SCAN_H_

#include <cstddef>
#include <cstdint>

namespace velqora {

// The loop that framing every message of a dump comes down to, sixteen bytes
// at a time where the processor allows, so that a dump of hundreds of
// megabytes is framed at close to memory speed.

struct status_scan {
  // Offset of the first byte of 0x80 or more (a MIDI status byte), or the
  // size scanned when there is none.
  std::size_t offset = 0;
  // The sum of the bytes before it: with the address in front, what a Roland
  // checksum makes a multiple of 128.
  std::uint64_t sum = 0;
};

status_scan scan_to_status(const std::uint8_t* data, std::size_t size);

}  // namespace velqora

#endif  // VELQORA_DUMP_BYTE_SCAN_H_
