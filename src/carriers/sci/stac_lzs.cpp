// STACpack (LZS), the method of SCI32: bits MSB first. 0 and 8 bits: a
// literal. 1, 1 and 7 bits: a copy from that far back, where 0 ends the
// data. 1, 0 and 11 bits: a copy from further back. The length follows:
// 00, 01, 10 for 2 to 4; 11 then 00, 01, 10 for 5 to 7; 11 11 for 8 plus
// 4-bit groups, summed up to and with the first that is not 15.
#include <optional>
#include <vector>

#include "carriers/sci/bit_reader.h"
#include "carriers/sci/unpackers.h"

namespace velqora::sci_unpacking {
namespace {

constexpr sci_compression method = sci_compression::stac_lzs;

std::optional<std::size_t> read_length(msb_bit_reader& bits) {
  const auto first = bits.take(2);
  if (!first) return std::nullopt;
  if (*first < 3) return 2 + *first;
  const auto second = bits.take(2);
  if (!second) return std::nullopt;
  if (*second < 3) return 5 + *second;
  std::size_t length = 8;
  for (;;) {
    const auto group = bits.take(4);
    if (!group) return std::nullopt;
    length += *group;
    if (*group != 15) return length;
  }
}

}  // namespace

unpack_result unpack_stac_lzs(byte_span packed, std::size_t unpacked_size) {
  msb_bit_reader bits(packed);
  std::vector<std::uint8_t> out = output_buffer(unpacked_size);
  for (;;) {
    const bool all_out = out.size() == unpacked_size;
    if (all_out && !bits.bytes_left()) return out;
    const auto copy = bits.take(1);
    if (!copy) break;
    if (*copy == 0) {
      const auto literal = bits.take(8);
      if (!literal) break;
      if (all_out) return holds_more(method, unpacked_size);
      out.push_back(static_cast<std::uint8_t>(*literal));
      continue;
    }
    const auto near = bits.take(1);
    if (!near) break;
    const auto distance = bits.take(*near == 1 ? 7 : 11);
    if (!distance) break;
    if (*near == 1 && *distance == 0) {
      if (all_out) return out;
      return ends_short(method, out.size(), unpacked_size);
    }
    const auto length = read_length(bits);
    if (!length) break;
    if (all_out) return holds_more(method, unpacked_size);
    if (*distance == 0 || *distance > out.size()) {
      return copies_before_start(method, *distance, out.size());
    }
    // ScummVM writes such a copy past its buffer; no packer makes one.
    if (*length > unpacked_size - out.size()) {
      return copies_past_end(method, *length, out.size(), unpacked_size);
    }
    for (std::size_t i = 0; i < *length; ++i) {
      const std::uint8_t byte = out[out.size() - *distance];
      out.push_back(byte);
    }
  }
  if (out.size() == unpacked_size) return out;
  return ends_early(method);
}

}  // namespace velqora::sci_unpacking
