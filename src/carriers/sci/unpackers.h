#ifndef VELQORA_CARRIERS_SCI_UNPACKERS_H_
#define VELQORA_CARRIERS_SCI_UNPACKERS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "carriers/carried_messages.h"
#include "carriers/sci/unpack.h"

// The methods behind sci_unpack, one file each, and what they share.
//
// Every method keeps the same rules about the end. Decoding stops once
// `unpacked_size` bytes are out. Whatever follows must be padding, an end
// code, or data that end before a whole code: if a whole byte is left unread
// at that point, the next code is read, and one that would make more output
// means the data hold more than declared (the bits left in a byte already
// begun are padding, whatever they say). An end code or an end of the data
// before the bytes are all out is a refusal. A code whose bytes run past the
// declared size is refused too, except in SCI0 LZW, which cuts it short as
// ScummVM does.
namespace velqora::sci_unpacking {

using unpack_result = std::variant<std::vector<std::uint8_t>, carrier_refusal>;

unpack_result unpack_lzw(byte_span packed, std::size_t unpacked_size);
unpack_result unpack_huffman(byte_span packed, std::size_t unpacked_size);
unpack_result unpack_lzw1(byte_span packed, std::size_t unpacked_size);
unpack_result unpack_dcl_implode(byte_span packed, std::size_t unpacked_size);
unpack_result unpack_stac_lzs(byte_span packed, std::size_t unpacked_size);

// The codes and widths that SCI0's LZW and SCI1's LZW1 share; they differ
// in bit order and in how the table grows.
inline constexpr std::uint32_t lzw_reset_code = 0x100;
inline constexpr std::uint32_t lzw_end_code = 0x101;
inline constexpr std::uint32_t lzw_first_entry = 0x102;
inline constexpr unsigned lzw_first_width = 9;
inline constexpr unsigned lzw_last_width = 12;

// An empty output with room for the declared size, or for a part of it when
// that is large: the room grows with what the data really make.
std::vector<std::uint8_t> output_buffer(std::size_t unpacked_size);

// "the LZW data <fault>".
carrier_refusal refusal(sci_compression method, std::string_view fault);
// "the LZW data ends early".
carrier_refusal ends_early(sci_compression method);
// "the LZW data ends after 3 of the 10 bytes declared".
carrier_refusal ends_short(sci_compression method, std::size_t made,
                           std::size_t declared);
// "the LZW data holds more than the 10 bytes declared".
carrier_refusal holds_more(sci_compression method, std::size_t declared);
// Copies that cannot be made: "the DCL data copies from distance 9 with
// only 4 bytes out", "the DCL data copies 300 bytes after 4, past the 10
// bytes declared".
carrier_refusal copies_before_start(sci_compression method,
                                    std::size_t distance, std::size_t made);
carrier_refusal copies_past_end(sci_compression method, std::size_t length,
                                std::size_t made, std::size_t declared);
// 0x1A3.
std::string hex(std::uint32_t value);

}  // namespace velqora::sci_unpacking

#endif  // VELQORA_CARRIERS_SCI_UNPACKERS_H_
