#ifndef VELQORA_DUMP_MEMORY_WINDOW_H_
#define VELQORA_DUMP_MEMORY_WINDOW_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "dump/message_scan.h"

namespace velqora {

// A stretch of the device's memory that the names depend on: `Size` bytes of
// area `Area` from offset `Start`, starting at their power-on values. Data
// sets are applied in file order and each overwrites the bytes it covers, as
// the device does; a write that covers only part of the window changes only
// that part.
template <std::uint8_t Area, std::size_t Start, std::size_t Size>
class memory_window {
 public:
  explicit constexpr memory_window(
      const std::array<std::uint8_t, Size>& power_on)
      : bytes_(power_on) {}

  void apply(const dt1_message& message) {
    if (message.area != Area) return;
    const std::size_t from = message.area_offset();
    const std::size_t to = from + message.data.size();
    const std::size_t first = std::max(from, Start);
    const std::size_t last = std::min(to, Start + Size);
    if (first >= last) return;
    std::copy(message.data.begin() + (first - from),
              message.data.begin() + (last - from),
              bytes_.begin() + (first - Start));
  }

  constexpr const std::array<std::uint8_t, Size>& bytes() const {
    return bytes_;
  }

 private:
  std::array<std::uint8_t, Size> bytes_;
};

}  // namespace velqora

#endif  // VELQORA_DUMP_MEMORY_WINDOW_H_
