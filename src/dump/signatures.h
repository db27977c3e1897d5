#ifndef VELQORA_DUMP_SIGNATURES_H_
#define VELQORA_DUMP_SIGNATURES_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "dump/output_channels.h"
#include "dump/timbre_name.h"

namespace velqora {

// The status bytes that open and close a system-exclusive message.
inline constexpr std::uint8_t start_of_exclusive = 0xF0;
inline constexpr std::uint8_t end_of_exclusive = 0xF7;

// F0 41 10 16 12: system exclusive, Roland, device ID 10, MT-32, DT1.
inline constexpr std::array<std::uint8_t, 5> dump_header = {
    start_of_exclusive, 0x41, 0x10, 0x16, 0x12};
// Roland's handshake command DAT, which the device (and its emulators)
// takes exactly as a DT1: address, data, checksum. SCI1.1 games write their
// display text with it.
inline constexpr std::uint8_t data_set_handshake = 0x42;

// Offset of the first data byte from a message's F0.
inline constexpr std::size_t message_data_offset = 8;

// True when `bytes` begin with the dump header, or with the same but DAT
// for DT1. Inline: the reader asks it of every message.
inline bool starts_with_dump_header(byte_span bytes) {
  return bytes.size() >= dump_header.size() &&
         std::equal(dump_header.begin(), dump_header.end() - 1,
                    bytes.begin()) &&
         (bytes[4] == dump_header[4] || bytes[4] == data_set_handshake);
}

// True when the dump begins with the dump header; says so on the console and
// in the log either way.
bool is_mt32_dump(byte_span dump, output_channels& out);

// The bytes of `dump` from `offset` on, at most `count` of them: a field that
// runs past the end of the file is cut where the file ends.
byte_span field_at(byte_span dump, std::size_t offset, std::size_t count);

}  // namespace velqora

#endif  // VELQORA_DUMP_SIGNATURES_H_
