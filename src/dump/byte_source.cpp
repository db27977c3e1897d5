#include "dump/byte_source.h"

#include <algorithm>

namespace velqora {

std::size_t memory_source::read(std::span<std::uint8_t> into) {
  // Two comparisons, not a loop over a list: a fuzz target reads a byte at
  // a time, and every comparison of its instrumented code is a call.
  const std::size_t count =
      std::min(std::min(into.size(), block_), bytes_.size() - position_);
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), count,
              into.begin());
  position_ += count;
  return count;
}

head_first_source::head_first_source(byte_source& input) : input_(input) {
  // A source may hand out fewer bytes than asked before its end.
  while (head_length_ < head_size) {
    const std::size_t got = input_.read(std::span(head_).subspan(head_length_));
    if (got == 0) break;
    head_length_ += got;
  }
}

std::size_t head_first_source::read(std::span<std::uint8_t> into) {
  if (head_given_ < head_length_ && !into.empty()) {
    const std::size_t count = std::min(into.size(), head_length_ - head_given_);
    std::copy_n(head_.begin() + static_cast<std::ptrdiff_t>(head_given_), count,
                into.begin());
    head_given_ += count;
    return count;
  }
  return input_.read(into);
}

bool head_first_source::rewind() {
  // The input itself starts again, with the head among its bytes.
  if (!input_.rewind()) return false;
  head_given_ = head_length_;
  return true;
}

}  // namespace velqora
