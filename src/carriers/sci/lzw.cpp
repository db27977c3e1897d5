// SCI0 LZW: codes LSB first, 9 bits wide at the start and after a reset, up
// to 12. Codes below 0x100 are bytes, 0x100 resets the table, 0x101 ends.
// An entry does not hold a string but a place in the output: the bytes one
// code wrote, and using it writes those and the byte after them again, one
// by one, so an entry may end in the very bytes it is writing.
#include <algorithm>
#include <vector>

#include "carriers/sci/bit_reader.h"
#include "carriers/sci/unpackers.h"

namespace velqora::sci_unpacking {
namespace {

constexpr sci_compression method = sci_compression::lzw;
constexpr std::uint32_t reset_code = lzw_reset_code;
constexpr std::uint32_t end_code = lzw_end_code;
constexpr std::uint32_t first_entry = lzw_first_entry;
constexpr unsigned first_width = lzw_first_width;
constexpr unsigned last_width = lzw_last_width;

struct lzw_entry {
  std::size_t start = 0;
  std::size_t length = 0;  // one less than the bytes the entry writes
};

class lzw_table {
 public:
  lzw_table() : entries_(std::size_t{1} << last_width) {}

  void reset() {
    width_ = first_width;
    last_ = (std::uint32_t{1} << first_width) - 1;
    next_ = first_entry;
  }

  unsigned width() const { return width_; }
  bool has(std::uint32_t code) const { return code < next_; }
  const lzw_entry& operator[](std::uint32_t code) const {
    return entries_[code];
  }

  // After every code that wrote bytes: the width grows once the last entry
  // of this width is taken, and the entry made, unless all 12-bit entries
  // are taken (the table then stays as it is until a reset).
  void written(std::size_t start, std::size_t length) {
    if (next_ > last_ && width_ < last_width) {
      ++width_;
      last_ = 2 * last_ + 1;
    }
    if (next_ <= last_) entries_[next_++] = {start, length};
  }

 private:
  std::vector<lzw_entry> entries_;
  unsigned width_ = first_width;
  std::uint32_t last_ = (std::uint32_t{1} << first_width) - 1;
  std::uint32_t next_ = first_entry;
};

}  // namespace

unpack_result unpack_lzw(byte_span packed, std::size_t unpacked_size) {
  lsb_bit_reader bits(packed);
  lzw_table table;
  std::vector<std::uint8_t> out = output_buffer(unpacked_size);
  for (;;) {
    const bool all_out = out.size() == unpacked_size;
    if (all_out && !bits.bytes_left()) return out;
    const auto code = bits.take(table.width());
    if (!code) {
      if (all_out) return out;
      return ends_early(method);
    }
    if (*code == end_code) {
      if (all_out) return out;
      return ends_short(method, out.size(), unpacked_size);
    }
    if (*code == reset_code) {
      table.reset();
      continue;
    }
    if (*code > 0xFF && !table.has(*code)) {
      return refusal(method, "holds code " + hex(*code) +
                                 " before that table entry exists");
    }
    if (all_out) return holds_more(method, unpacked_size);
    const std::size_t start = out.size();
    std::size_t length = 1;
    if (*code <= 0xFF) {
      out.push_back(static_cast<std::uint8_t>(*code));
    } else {
      const lzw_entry& entry = table[*code];
      length = entry.length + 1;
      // A last string longer than the declared size is cut, as ScummVM
      // does: it counts that as normal in Sierra's data.
      const std::size_t room = std::min(length, unpacked_size - start);
      // Byte by byte, front to back: the entry may reach into the bytes
      // being written.
      out.resize(start + room);
      std::uint8_t* const bytes = out.data();
      for (std::size_t i = 0; i < room; ++i) {
        bytes[start + i] = bytes[entry.start + i];
      }
    }
    table.written(start, length);
  }
}

}  // namespace velqora::sci_unpacking
