#ifndef VELQORA_CARRIERS_SCI_BIT_READER_H_
#define VELQORA_CARRIERS_SCI_BIT_READER_H_

#include <cstddef>
#include <cstdint>
#include <optional>

#include "dump/timbre_name.h"

namespace velqora::sci_unpacking {

// The two orders the SCI packers put bits into bytes. LSB first: a byte's
// bit 0 comes first and a number's first bit is its bit 0. MSB first: a
// byte's bit 7 comes first and a number's first bit is its top bit.
enum class bit_order { lsb_first, msb_first };

// Reads numbers of 1 to 24 bits from `data`, fetching a byte only when the
// bits in hand do not suffice: after a read, fewer than 8 bits of the last
// byte fetched are left, so bytes_left() tells whole unread bytes from the
// padding of the last one. Nothing past the span is ever looked at.
template <bit_order order>
class bit_reader {
 public:
  explicit bit_reader(byte_span data) : data_(data) {}

  // The next `count` bits as a number, or nothing when the data hold fewer;
  // after a failed read the reader is spent.
  std::optional<std::uint32_t> take(unsigned count) {
    while (held_ < count) {
      if (next_ == data_.size()) return std::nullopt;
      const std::uint32_t byte = data_[next_++];
      if constexpr (order == bit_order::lsb_first) {
        buffer_ |= byte << held_;
      } else {
        buffer_ = (buffer_ << 8) | byte;
      }
      held_ += 8;
    }
    held_ -= count;
    const std::uint32_t mask = (std::uint32_t{1} << count) - 1;
    std::uint32_t value = 0;
    if constexpr (order == bit_order::lsb_first) {
      value = buffer_ & mask;
      buffer_ >>= count;
    } else {
      value = (buffer_ >> held_) & mask;
      buffer_ &= (std::uint32_t{1} << held_) - 1;
    }
    return value;
  }

  // Whether some byte of the data has not been fetched yet.
  bool bytes_left() const { return next_ < data_.size(); }

 private:
  byte_span data_;
  std::size_t next_ = 0;
  std::uint32_t buffer_ = 0;  // the bits in hand, held_ of them
  unsigned held_ = 0;
};

using lsb_bit_reader = bit_reader<bit_order::lsb_first>;
using msb_bit_reader = bit_reader<bit_order::msb_first>;

}  // namespace velqora::sci_unpacking

#endif  // VELQORA_CARRIERS_SCI_BIT_READER_H_
