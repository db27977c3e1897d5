// The SCI0 Huffman packer. Its tree is a chain: node 2j asks for a bit, 0
// leading to node 2j + 1, a leaf for the j-th most frequent byte, and 1 to
// node 2j + 2, except on the last node, where 1 is the escape that the next
// 8 bits follow. The j-th byte thus costs j + 1 bits, and the rest cost the
// chain and 8. The end symbol is the escape with the most frequent byte,
// which never needs that escape itself.
#include <algorithm>
#include <array>

#include "sci_pack_parts.h"

namespace velqora::dump_builder::sci_packing {

packed_bytes pack_huffman(input_bytes bytes) {
  constexpr std::size_t most_leaves = 12;
  std::array<std::size_t, 256> counts{};
  for (const std::uint8_t byte : bytes) ++counts[byte];
  std::array<std::uint8_t, 256> by_count{};
  for (std::size_t i = 0; i < by_count.size(); ++i) {
    by_count[i] = static_cast<std::uint8_t>(i);
  }
  std::stable_sort(by_count.begin(), by_count.end(),
                   [&counts](std::uint8_t a, std::uint8_t b) {
                     return counts[a] > counts[b];
                   });
  std::size_t leaves = 1;
  while (leaves < most_leaves && counts[by_count[leaves]] > 0) ++leaves;

  const std::uint8_t end_byte = by_count[0];
  packed_bytes packed = {static_cast<std::uint8_t>(2 * leaves), end_byte};
  std::array<int, 256> leaf_of{};
  leaf_of.fill(-1);
  for (std::size_t j = 0; j < leaves; ++j) {
    const bool last = j + 1 == leaves;
    // A node's links: the steps for a 0 bit (high four bits) and a 1 bit.
    packed.push_back(0);
    packed.push_back(last ? 0x10 : 0x12);
    packed.push_back(by_count[j]);
    packed.push_back(0);
    leaf_of[by_count[j]] = static_cast<int>(j);
  }

  bit_writer<false> bits;
  const auto escape = [&bits, leaves](std::uint8_t byte) {
    for (std::size_t j = 0; j < leaves; ++j) bits.put(1, 1);
    bits.put(byte, 8);
  };
  for (const std::uint8_t byte : bytes) {
    if (leaf_of[byte] < 0) {
      escape(byte);
      continue;
    }
    for (int j = 0; j < leaf_of[byte]; ++j) bits.put(1, 1);
    bits.put(0, 1);
  }
  escape(end_byte);
  const packed_bytes codes = bits.finish();
  packed.insert(packed.end(), codes.begin(), codes.end());
  return packed;
}

}  // namespace velqora::dump_builder::sci_packing
