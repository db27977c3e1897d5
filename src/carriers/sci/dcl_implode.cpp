// PKWARE DCL implode as SCI1.1 and later store it: a byte for the literals
// (0 binary, 1 coded by a fixed table, "ASCII"), a byte k of 4, 5 or 6 for a
// window of 1, 2 or 4 KiB, then bits LSB first. A 0 bit comes before a
// literal, a 1 bit before a copy: a length symbol with extra bits, then a
// distance symbol and low bits. Length 519 ends the data. The three tables
// are canonical codes (shorter codes first, then lower symbols) sent top bit
// first with every bit inverted; they are given here by their lengths.
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "carriers/sci/bit_reader.h"
#include "carriers/sci/unpackers.h"

namespace velqora::sci_unpacking {
namespace {

constexpr sci_compression method = sci_compression::dcl_implode;
constexpr std::size_t longest_code = 13;
constexpr std::size_t end_length = 519;

template <std::size_t symbols>
struct canonical_code {
  std::array<std::uint16_t, longest_code + 1> count{};  // codes of a length
  std::array<std::uint16_t, symbols> sorted{};  // in the order of their codes
};

template <std::size_t symbols>
constexpr canonical_code<symbols> code_of(
    const std::array<std::uint8_t, symbols>& lengths) {
  canonical_code<symbols> code;
  std::size_t at = 0;
  for (std::size_t length = 1; length <= longest_code; ++length) {
    for (std::size_t symbol = 0; symbol < symbols; ++symbol) {
      if (lengths[symbol] != length) continue;
      ++code.count[length];
      code.sorted[at++] = static_cast<std::uint16_t>(symbol);
    }
  }
  return code;
}

// Decoding relies on every bit string reaching a symbol.
template <std::size_t symbols>
constexpr bool complete(const std::array<std::uint8_t, symbols>& lengths) {
  std::size_t sum = 0;
  for (const std::uint8_t length : lengths) {
    if (length == 0 || length > longest_code) return false;
    sum += std::size_t{1} << (longest_code - length);
  }
  return sum == std::size_t{1} << longest_code;
}

constexpr std::array<std::uint8_t, 16> length_lengths = {
    3, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7};

constexpr std::array<std::uint8_t, 64> distance_lengths = [] {
  std::array<std::uint8_t, 64> lengths{};
  constexpr std::array<std::pair<std::size_t, std::uint8_t>, 6> runs = {
      {{1, 2}, {2, 4}, {4, 5}, {15, 6}, {26, 7}, {16, 8}}};
  std::size_t at = 0;
  for (const auto& [count, length] : runs) {
    for (std::size_t i = 0; i < count; ++i) lengths[at++] = length;
  }
  return lengths;
}();

// The literal code lengths of the ASCII mode, byte 0 to 255, one hex digit
// each (the table of ScummVM's common/compression/dcl.cpp).
constexpr std::string_view ascii_length_digits =
    "BCCCCCCCC87CC7CCCCCCCCCCCCDCCCCC4A8CACA87789767876777787788CB79B"
    "C676657886B967667B66679899B8B9C8C566656665B756556A55558788ABBCCC"
    "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDCCCCCCCCCCCCCCCC"
    "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCDCDDDCDDDCDDDDCDDDCCCDDDDDDDDDDD";

constexpr std::array<std::uint8_t, 256> ascii_lengths = [] {
  std::array<std::uint8_t, 256> lengths{};
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    const char digit = ascii_length_digits[i];
    lengths[i] = static_cast<std::uint8_t>(digit <= '9' ? digit - '0'
                                                        : digit - 'A' + 10);
  }
  return lengths;
}();

static_assert(ascii_length_digits.size() == 256);
static_assert(complete(length_lengths) && complete(distance_lengths) &&
              complete(ascii_lengths));

constexpr auto length_code = code_of(length_lengths);
constexpr auto distance_code = code_of(distance_lengths);
constexpr auto ascii_code = code_of(ascii_lengths);

template <std::size_t symbols>
std::optional<std::uint32_t> read_symbol(const canonical_code<symbols>& code,
                                         lsb_bit_reader& bits) {
  std::uint32_t value = 0;  // the bits so far, uninverted
  std::uint32_t first = 0;  // the first code of the current length
  std::uint32_t index = 0;  // where its symbol is in `sorted`
  for (std::size_t length = 1; length <= longest_code; ++length) {
    const auto bit = bits.take(1);
    if (!bit) return std::nullopt;
    value |= *bit ^ 1;
    const std::uint32_t count = code.count[length];
    if (value - first < count) return code.sorted[index + value - first];
    index += count;
    first = (first + count) << 1;
    value <<= 1;
  }
  return std::nullopt;  // not reached: the codes are complete
}

// The length a length symbol and its extra bits stand for.
std::optional<std::size_t> read_length(lsb_bit_reader& bits) {
  const auto symbol = read_symbol(length_code, bits);
  if (!symbol) return std::nullopt;
  if (*symbol < 8) return *symbol + 2;
  const unsigned extra_bits = *symbol - 7;
  const auto extra = bits.take(extra_bits);
  if (!extra) return std::nullopt;
  return 8 + (std::size_t{1} << extra_bits) + *extra;
}

}  // namespace

unpack_result unpack_dcl_implode(byte_span packed, std::size_t unpacked_size) {
  if (packed.size() < 2) return ends_early(method);
  const std::uint8_t literals = packed[0];
  const std::uint8_t window_bits = packed[1];
  if (literals > 1) {
    return refusal(method, "has literal mode " + std::to_string(literals) +
                               ", neither binary (0) nor ASCII (1)");
  }
  if (window_bits < 4 || window_bits > 6) {
    return refusal(method, "has window size " + std::to_string(window_bits) +
                               ", not 4, 5 or 6");
  }
  lsb_bit_reader bits(packed.subspan(2));
  std::vector<std::uint8_t> out = output_buffer(unpacked_size);
  for (;;) {
    const bool all_out = out.size() == unpacked_size;
    if (all_out && !bits.bytes_left()) return out;
    const auto copy = bits.take(1);
    if (!copy) break;
    if (*copy == 0) {
      const auto literal =
          literals == 0 ? bits.take(8) : read_symbol(ascii_code, bits);
      if (!literal) break;
      if (all_out) return holds_more(method, unpacked_size);
      out.push_back(static_cast<std::uint8_t>(*literal));
      continue;
    }
    const auto length = read_length(bits);
    if (!length) break;
    if (*length == end_length) {
      if (all_out) return out;
      return ends_short(method, out.size(), unpacked_size);
    }
    const auto high = read_symbol(distance_code, bits);
    if (!high) break;
    const unsigned low_bits = *length == 2 ? 2 : window_bits;
    const auto low = bits.take(low_bits);
    if (!low) break;
    if (all_out) return holds_more(method, unpacked_size);
    const std::size_t distance = ((*high << low_bits) | *low) + 1;
    if (distance > out.size()) {
      return copies_before_start(method, distance, out.size());
    }
    // ScummVM refuses a copy past the declared size too.
    if (*length > unpacked_size - out.size()) {
      return copies_past_end(method, *length, out.size(), unpacked_size);
    }
    for (std::size_t i = 0; i < *length; ++i) {
      const std::uint8_t byte = out[out.size() - distance];
      out.push_back(byte);
    }
  }
  if (out.size() == unpacked_size) return out;
  return ends_early(method);
}

}  // namespace velqora::sci_unpacking
