// SCI0 Huffman: a byte N, a byte T, N two-byte nodes (a value and a byte of
// links), then the codes MSB first. A walk starts at node 0; a node whose
// links are 0 is a leaf and gives its value. Otherwise a 1 bit moves the low
// four bits of the links nodes on, where 0 means the symbol is 0x100 and the
// next 8 bits, and a 0 bit moves the high four bits on. Symbol 0x100 | T
// ends the data; every other symbol is a byte of output.
#include <vector>

#include "carriers/sci/bit_reader.h"
#include "carriers/sci/unpackers.h"

namespace velqora::sci_unpacking {
namespace {

constexpr sci_compression method = sci_compression::huffman;

struct symbol_read {
  enum { symbol, data_end, past_table } outcome = symbol;
  std::uint32_t value = 0;
};

symbol_read read_symbol(byte_span nodes, msb_bit_reader& bits) {
  const std::size_t node_count = nodes.size() / 2;
  std::size_t node = 0;
  for (;;) {
    if (node >= node_count) return {symbol_read::past_table};
    const std::uint8_t links = nodes[2 * node + 1];
    if (links == 0) return {symbol_read::symbol, nodes[2 * node]};
    const auto bit = bits.take(1);
    if (!bit) return {symbol_read::data_end};
    std::size_t step = links >> 4;
    if (*bit == 1) {
      step = links & 0x0F;
      if (step == 0) {
        const auto escaped = bits.take(8);
        if (!escaped) return {symbol_read::data_end};
        return {symbol_read::symbol, 0x100 | *escaped};
      }
    }
    // A 0 step on the 0 side stays on the node and reads on; the bits run
    // out before long.
    node += step;
  }
}

}  // namespace

unpack_result unpack_huffman(byte_span packed, std::size_t unpacked_size) {
  if (packed.size() < 2) return ends_early(method);
  const std::size_t node_bytes = 2 * std::size_t{packed[0]};
  const std::uint32_t end_symbol = 0x100 | std::uint32_t{packed[1]};
  if (packed.size() - 2 < node_bytes) return ends_early(method);
  const byte_span nodes = packed.subspan(2, node_bytes);
  msb_bit_reader bits(packed.subspan(2 + node_bytes));
  std::vector<std::uint8_t> out = output_buffer(unpacked_size);
  for (;;) {
    const bool all_out = out.size() == unpacked_size;
    if (all_out && !bits.bytes_left()) return out;
    const symbol_read read = read_symbol(nodes, bits);
    if (read.outcome == symbol_read::data_end) {
      if (all_out) return out;
      return ends_early(method);
    }
    if (read.outcome == symbol_read::past_table) {
      return refusal(method, "steps past its node table");
    }
    if (read.value == end_symbol) {
      if (all_out) return out;
      return ends_short(method, out.size(), unpacked_size);
    }
    if (all_out) return holds_more(method, unpacked_size);
    out.push_back(static_cast<std::uint8_t>(read.value));
  }
}

}  // namespace velqora::sci_unpacking
