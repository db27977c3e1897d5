// The two LZW packers. Both keep the table the unpacker builds, entry for
// entry: an entry is a string already sent plus the byte after it, and the
// packer sends the code of the longest string in the table at each place.
// They differ in the bit order and in when the unpacker makes entries and
// widens its codes, which the packers copy step by step, and both send a
// reset (0x100) once their table is full, so that long inputs go through
// every width and start over.
#include <unordered_map>

#include "sci_pack_parts.h"

namespace velqora::dump_builder::sci_packing {
namespace {

constexpr std::uint32_t reset_code = 0x100;
constexpr std::uint32_t end_code = 0x101;
constexpr std::uint32_t first_entry = 0x102;
constexpr std::uint32_t table_end = 0x1000;
constexpr unsigned first_width = 9;
constexpr unsigned last_width = 12;

// The strings of the table: the code of each (code of a string, byte).
class string_table {
 public:
  std::uint32_t find(std::uint32_t code, std::uint8_t byte) const {
    const auto found = codes_.find(code << 8 | byte);
    return found == codes_.end() ? 0 : found->second;
  }
  void add(std::uint32_t code, std::uint8_t byte, std::uint32_t entry) {
    codes_[code << 8 | byte] = entry;
  }
  void clear() { codes_.clear(); }

 private:
  std::unordered_map<std::uint32_t, std::uint32_t> codes_;
};

// How wide the unpacker reads the next code, and its next entry.
struct code_width {
  unsigned width = first_width;
  std::uint32_t limit = (std::uint32_t{1} << first_width) - 1;
  std::uint32_t next = first_entry;
};

}  // namespace

// SCI0: the unpacker makes an entry after every code it reads, widening
// first when the entries of the current width are all taken; with all 12-bit
// entries taken it makes none, and the packer sends one more code before
// the reset.
packed_bytes pack_lzw(input_bytes bytes) {
  bit_writer<true> out;
  if (bytes.empty()) {
    out.put(end_code, first_width);
    return out.finish();
  }
  string_table table;
  code_width unpacker;
  // After a code is sent, as the unpacker does: whether an entry was made.
  const auto sent = [&unpacker] {
    if (unpacker.next > unpacker.limit && unpacker.width < last_width) {
      ++unpacker.width;
      unpacker.limit = 2 * unpacker.limit + 1;
    }
    if (unpacker.next > unpacker.limit) return false;
    ++unpacker.next;
    return true;
  };
  std::uint32_t string = bytes[0];
  for (std::size_t at = 1; at < bytes.size(); ++at) {
    const std::uint8_t byte = bytes[at];
    if (const std::uint32_t longer = table.find(string, byte); longer != 0) {
      string = longer;
      continue;
    }
    out.put(string, unpacker.width);
    const std::uint32_t entry = unpacker.next;
    if (sent()) {
      table.add(string, byte, entry);
    } else {
      out.put(reset_code, unpacker.width);
      unpacker = code_width{};
      table.clear();
    }
    string = byte;
  }
  out.put(string, unpacker.width);
  sent();
  out.put(end_code, unpacker.width);
  return out.finish();
}

// LZW1: the unpacker makes the entry for a code when it reads the next one,
// so it is an entry behind the packer, and it widens as soon as its next
// entry is the last of the width. The packer resets when its own table is
// full; the unpacker then has the last entry too.
packed_bytes pack_lzw1(input_bytes bytes) {
  bit_writer<false> out;
  if (bytes.empty()) {
    out.put(end_code, first_width);
    return out.finish();
  }
  string_table table;
  std::uint32_t next_entry = first_entry;
  code_width unpacker;
  bool starting = true;
  const auto send = [&](std::uint32_t code) {
    out.put(code, unpacker.width);
    if (starting) {
      starting = false;
      return;
    }
    if (unpacker.next > unpacker.limit) return;
    ++unpacker.next;
    if (unpacker.next == unpacker.limit && unpacker.width < last_width) {
      ++unpacker.width;
      unpacker.limit = 2 * unpacker.limit + 1;
    }
  };
  std::uint32_t string = bytes[0];
  for (std::size_t at = 1; at < bytes.size(); ++at) {
    const std::uint8_t byte = bytes[at];
    if (const std::uint32_t longer = table.find(string, byte); longer != 0) {
      string = longer;
      continue;
    }
    send(string);
    if (next_entry < table_end) {
      table.add(string, byte, next_entry++);
    } else {
      out.put(reset_code, unpacker.width);
      unpacker = code_width{};
      starting = true;
      table.clear();
      next_entry = first_entry;
    }
    string = byte;
  }
  send(string);
  out.put(end_code, unpacker.width);
  return out.finish();
}

}  // namespace velqora::dump_builder::sci_packing
