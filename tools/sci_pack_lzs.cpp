// The STACpack (LZS) packer: greedy matches from up to 2047 bytes back, the
// near ones (up to 127) with the short offset, lengths of any size.
#include "sci_pack_parts.h"

namespace velqora::dump_builder::sci_packing {
namespace {

constexpr std::size_t window = 2047;
constexpr std::size_t near_window = 127;
// Long enough that runs make lengths of many 4-bit groups.
constexpr std::size_t longest = 4096;

void put_length(bit_writer<false>& bits, std::size_t length) {
  if (length < 5) {
    bits.put(static_cast<std::uint32_t>(length - 2), 2);
    return;
  }
  bits.put(3, 2);
  if (length < 8) {
    bits.put(static_cast<std::uint32_t>(length - 5), 2);
    return;
  }
  bits.put(3, 2);
  std::size_t rest = length - 8;
  for (; rest >= 15; rest -= 15) bits.put(15, 4);
  bits.put(static_cast<std::uint32_t>(rest), 4);
}

}  // namespace

packed_bytes pack_lzs(input_bytes bytes) {
  bit_writer<false> bits;
  match_finder matches(bytes, window, longest);
  for (std::size_t at = 0; at < bytes.size();) {
    const match_finder::match found = matches.find(at);
    if (found.length < 2) {
      bits.put(0, 1);
      bits.put(bytes[at], 8);
      ++at;
      continue;
    }
    bits.put(1, 1);
    if (found.distance <= near_window) {
      bits.put(1, 1);
      bits.put(static_cast<std::uint32_t>(found.distance), 7);
    } else {
      bits.put(0, 1);
      bits.put(static_cast<std::uint32_t>(found.distance), 11);
    }
    put_length(bits, found.length);
    for (std::size_t i = 1; i < found.length; ++i) matches.skip(at + i);
    at += found.length;
  }
  // The end: a near copy from 0 bytes back.
  bits.put(3, 2);
  bits.put(0, 7);
  return bits.finish();
}

}  // namespace velqora::dump_builder::sci_packing
