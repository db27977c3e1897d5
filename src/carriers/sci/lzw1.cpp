// LZW1, the LZW of SCI01 and later ("COMP3"): codes MSB first, 9 bits wide
// at the start and after a reset, up to 12, with 0x100 a reset and 0x101 the
// end. An entry is a byte and the code of the string before it. The first
// code after a (re)start is a plain byte; each code after it adds the entry
// "previous string + first byte of this one". A code one past the table is
// that entry, known before it is stored: previous string + its first byte.
// The width grows as soon as the next entry to make is the last of a width.
#include <array>
#include <vector>

#include "carriers/sci/bit_reader.h"
#include "carriers/sci/unpackers.h"

namespace velqora::sci_unpacking {
namespace {

constexpr sci_compression method = sci_compression::lzw1;
constexpr std::uint32_t reset_code = lzw_reset_code;
constexpr std::uint32_t end_code = lzw_end_code;
constexpr std::uint32_t first_entry = lzw_first_entry;
constexpr unsigned first_width = lzw_first_width;
constexpr unsigned last_width = lzw_last_width;
constexpr std::size_t table_size = std::size_t{1} << last_width;

struct lzw1_entry {
  std::uint8_t byte = 0;
  std::uint16_t before = 0;
};

struct lzw1_state {
  unsigned width = first_width;
  std::uint32_t limit = (std::uint32_t{1} << first_width) - 1;
  std::uint32_t next = first_entry;
  bool starting = true;  // the next code is a plain byte
  std::uint32_t previous = 0;
  std::uint8_t previous_first = 0;
};

}  // namespace

unpack_result unpack_lzw1(byte_span packed, std::size_t unpacked_size) {
  msb_bit_reader bits(packed);
  std::vector<lzw1_entry> table(table_size);
  // A string is gathered last byte first; the longest has a byte for each
  // entry, one for the byte at its root, and one for a code past the table.
  std::vector<std::uint8_t> string(table_size + 2);
  lzw1_state state;
  std::vector<std::uint8_t> out = output_buffer(unpacked_size);
  for (;;) {
    const bool all_out = out.size() == unpacked_size;
    if (all_out && !bits.bytes_left()) return out;
    const auto code = bits.take(state.width);
    if (!code) {
      if (all_out) return out;
      return ends_early(method);
    }
    if (*code == end_code) {
      if (all_out) return out;
      return ends_short(method, out.size(), unpacked_size);
    }
    if (state.starting) {
      // ScummVM writes the low byte of any code here; no packer sends more
      // than a byte, so a larger code is taken for damage.
      if (*code > 0xFF) {
        return refusal(method, "starts with code " + hex(*code) +
                                   " where a byte must come");
      }
      if (all_out) return holds_more(method, unpacked_size);
      out.push_back(static_cast<std::uint8_t>(*code));
      state.starting = false;
      state.previous = *code;
      state.previous_first = static_cast<std::uint8_t>(*code);
      continue;
    }
    if (*code == reset_code) {
      state = lzw1_state{};
      continue;
    }
    if (*code > state.next) {
      return refusal(method, "holds code " + hex(*code) + " past entry " +
                                 hex(state.next) + " of its table");
    }
    if (all_out) return holds_more(method, unpacked_size);
    std::size_t length = 0;
    std::uint32_t link = *code;
    if (*code == state.next) {
      string[length++] = state.previous_first;
      link = state.previous;
    }
    // Entries in use were all made since the last reset and each links to
    // an earlier code, so the walk ends at a byte within the table's size.
    while (link > 0xFF && length < string.size() - 1) {
      string[length++] = table[link].byte;
      link = table[link].before;
    }
    const std::uint8_t first = static_cast<std::uint8_t>(link);
    string[length++] = first;
    // Unlike SCI0 LZW, ScummVM fails a string that runs past the declared
    // size here (after writing it whole).
    if (length > unpacked_size - out.size()) {
      return holds_more(method, unpacked_size);
    }
    for (std::size_t i = length; i-- > 0;) out.push_back(string[i]);
    if (state.next <= state.limit) {
      table[state.next] = {first, static_cast<std::uint16_t>(state.previous)};
      ++state.next;
      if (state.next == state.limit && state.width < last_width) {
        ++state.width;
        state.limit = 2 * state.limit + 1;
      }
    }
    state.previous = *code;
    state.previous_first = first;
  }
}

}  // namespace velqora::sci_unpacking
