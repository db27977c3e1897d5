#ifndef VELQORA_TOOLS_SCI_PACK_PARTS_H_
#define VELQORA_TOOLS_SCI_PACK_PARTS_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// What the packers of sci_pack.h share, and the packers themselves.
namespace velqora::dump_builder::sci_packing {

using packed_bytes = std::vector<std::uint8_t>;
using input_bytes = std::span<const std::uint8_t>;

packed_bytes pack_lzw(input_bytes bytes);
packed_bytes pack_lzw1(input_bytes bytes);
packed_bytes pack_huffman(input_bytes bytes);
packed_bytes pack_lzs(input_bytes bytes);

// Puts numbers of up to 24 bits into bytes. LSB first: a number's bit 0
// goes first, into a byte's bit 0 first. MSB first: a number's top bit goes
// first, into a byte's bit 7 first. The last byte is padded with 0 bits.
template <bool lsb_first>
class bit_writer {
 public:
  void put(std::uint32_t value, unsigned count) {
    value &= (std::uint32_t{1} << count) - 1;
    if constexpr (lsb_first) {
      pending_ |= value << held_;
    } else {
      pending_ = (pending_ << count) | value;
    }
    held_ += count;
    while (held_ >= 8) {
      held_ -= 8;
      if constexpr (lsb_first) {
        bytes_.push_back(static_cast<std::uint8_t>(pending_));
        pending_ >>= 8;
      } else {
        bytes_.push_back(static_cast<std::uint8_t>(pending_ >> held_));
        pending_ &= (std::uint32_t{1} << held_) - 1;
      }
    }
  }

  packed_bytes finish() {
    if (held_ > 0) {
      bytes_.push_back(static_cast<std::uint8_t>(
          lsb_first ? pending_ : pending_ << (8 - held_)));
      held_ = 0;
      pending_ = 0;
    }
    return bytes_;
  }

 private:
  packed_bytes bytes_;
  std::uint32_t pending_ = 0;
  unsigned held_ = 0;
};

// The longest earlier run of bytes that the bytes at a place repeat, for the
// LZ77 packers (DCL, STACpack). Places are remembered in chains of places
// that start with the same two bytes; every place must be passed to find()
// or skip() in order.
class match_finder {
 public:
  struct match {
    std::size_t length = 0;
    std::size_t distance = 0;
  };

  match_finder(input_bytes bytes, std::size_t window, std::size_t longest);

  // The longest match at `at` from at most `window` bytes back, at most
  // `longest` long; of equal ones the nearest. A length below 2 is none.
  match find(std::size_t at);
  void skip(std::size_t at);

 private:
  input_bytes bytes_;
  std::size_t window_;
  std::size_t longest_;
  std::vector<std::ptrdiff_t> head_;    // the latest place of each byte pair
  std::vector<std::ptrdiff_t> before_;  // the place before, same pair
};

}  // namespace velqora::dump_builder::sci_packing

#endif  // VELQORA_TOOLS_SCI_PACK_PARTS_H_
