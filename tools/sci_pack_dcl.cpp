// The DCL implode packer: greedy matches, a length of 2 only from up to 256
// bytes back (the most its distance can say), longer ones from anywhere in
// the window. Each code is the canonical code of its table (shorter codes
// first, then lower symbols), sent top bit first with every bit inverted.
#include <array>
#include <string_view>

#include "sci_pack.h"
#include "sci_pack_parts.h"

namespace velqora::dump_builder {
namespace {

using sci_packing::bit_writer;
using sci_packing::match_finder;
using sci_packing::packed_bytes;

constexpr std::size_t longest = 518;
constexpr std::size_t farthest_pair = 256;

// Codes of a canonical table, by symbol: the code and its length in bits.
template <std::size_t symbols>
struct code_table {
  std::array<std::uint32_t, symbols> code{};
  std::array<std::uint8_t, symbols> length{};
};

template <std::size_t symbols>
code_table<symbols> canonical(
    const std::array<std::uint8_t, symbols>& lengths) {
  code_table<symbols> table;
  std::uint32_t code = 0;
  for (std::uint8_t length = 1; length <= 16; ++length) {
    for (std::size_t symbol = 0; symbol < symbols; ++symbol) {
      if (lengths[symbol] != length) continue;
      table.code[symbol] = code++;
      table.length[symbol] = length;
    }
    code <<= 1;
  }
  return table;
}

// The literal code lengths of the ASCII mode, byte by byte.
constexpr std::string_view ascii_digits =
    "BCCCCCCCC87CC7CCCCCCCCCCCCDCCCCC4A8CACA87789767876777787788CB79B"
    "C676657886B967667B66679899B8B9C8C566656665B756556A55558788ABBCCC"
    "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDCCCCCCCCCCCCCCCC"
    "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCDCDDDCDDDCDDDDCDDDCCCDDDDDDDDDDD";

struct dcl_tables {
  code_table<16> lengths;
  code_table<64> distances;
  code_table<256> ascii;
};

dcl_tables make_tables() {
  std::array<std::uint8_t, 64> distance_lengths{};
  for (std::size_t d = 0; d < distance_lengths.size(); ++d) {
    distance_lengths[d] = d < 1    ? 2
                          : d < 3  ? 4
                          : d < 7  ? 5
                          : d < 22 ? 6
                          : d < 48 ? 7
                                   : 8;
  }
  std::array<std::uint8_t, 256> ascii_lengths{};
  for (std::size_t i = 0; i < ascii_lengths.size(); ++i) {
    const char digit = ascii_digits[i];
    ascii_lengths[i] = static_cast<std::uint8_t>(
        digit <= '9' ? digit - '0' : digit - 'A' + 10);
  }
  return {canonical<16>({3, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7}),
          canonical(distance_lengths), canonical(ascii_lengths)};
}

template <std::size_t symbols>
void put_code(bit_writer<true>& bits, const code_table<symbols>& table,
              std::size_t symbol) {
  for (unsigned bit = table.length[symbol]; bit-- > 0;) {
    bits.put(~(table.code[symbol] >> bit) & 1, 1);
  }
}

// A length of 2 to 519 as its symbol and extra bits.
void put_length(bit_writer<true>& bits, const dcl_tables& tables,
                std::size_t length) {
  if (length < 10) {
    put_code(bits, tables.lengths, length - 2);
    return;
  }
  unsigned extra_bits = 1;
  while (length >= 8 + (std::size_t{2} << extra_bits)) ++extra_bits;
  put_code(bits, tables.lengths, 7 + extra_bits);
  bits.put(
      static_cast<std::uint32_t>(length - 8 - (std::size_t{1} << extra_bits)),
      extra_bits);
}

}  // namespace

std::vector<std::uint8_t> sci_pack_dcl(std::span<const std::uint8_t> bytes,
                                       const dcl_settings& settings) {
  static const dcl_tables tables = make_tables();
  const unsigned low_bits = settings.window_bits;
  bit_writer<true> bits;
  match_finder matches(bytes, std::size_t{64} << low_bits, longest);
  for (std::size_t at = 0; at < bytes.size();) {
    const match_finder::match found = matches.find(at);
    if (found.length < 2 ||
        (found.length == 2 && found.distance > farthest_pair)) {
      bits.put(0, 1);
      if (settings.ascii_literals) {
        put_code(bits, tables.ascii, bytes[at]);
      } else {
        bits.put(bytes[at], 8);
      }
      ++at;
      continue;
    }
    bits.put(1, 1);
    put_length(bits, tables, found.length);
    const std::size_t back = found.distance - 1;
    const unsigned low = found.length == 2 ? 2 : low_bits;
    put_code(bits, tables.distances, back >> low);
    bits.put(static_cast<std::uint32_t>(back), low);
    for (std::size_t i = 1; i < found.length; ++i) matches.skip(at + i);
    at += found.length;
  }
  bits.put(1, 1);
  put_length(bits, tables, 519);
  packed_bytes packed = {
      settings.ascii_literals ? std::uint8_t{1} : std::uint8_t{0},
      settings.window_bits};
  const packed_bytes codes = bits.finish();
  packed.insert(packed.end(), codes.begin(), codes.end());
  return packed;
}

}  // namespace velqora::dump_builder
