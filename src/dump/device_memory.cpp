#include "dump/device_memory.h"

#include <algorithm>

namespace velqora {

const region_layout& layout_of(memory_region region) {
  return region_layouts[static_cast<std::size_t>(region)];
}

void device_memory::apply(const dt1_message& message) {
  const bool first = !first_seen_;
  first_seen_ = true;
  if (message.area == reset_area) {
    resets_ = true;
    return;
  }
  const std::size_t from = message.area_offset();
  const std::size_t to = from + message.data.size();
  for (const region_layout& layout : region_layouts) {
    if (layout.area != message.area) continue;
    const std::size_t first_byte = std::max(from, layout.start);
    const std::size_t end = std::min(to, layout.start + layout.size);
    // A region with unused tails is taken a piece at a time.
    for (std::size_t at = first_byte; at < end;) {
      const std::size_t in_region = at - layout.start;
      const std::size_t piece_start = in_region - in_region % layout.piece;
      const std::size_t used_end =
          std::min(layout.start + piece_start + layout.used, end);
      if (at < used_end) {
        const std::size_t image = layout.image_start + in_region;
        std::copy(message.data.begin() + (at - from),
                  message.data.begin() + (used_end - from),
                  values_.begin() + image);
        std::fill_n(written_.begin() + image, used_end - at, 1);
        holds_data_ = true;
      }
      at = layout.start + piece_start + layout.piece;
    }
  }
  if (first && message.area == layout_of(memory_region::display).area &&
      from == 0) {
    opening_display_size_ =
        std::min(message.data.size(), opening_display_.size());
    std::copy_n(message.data.begin(), opening_display_size_,
                opening_display_.begin());
  }
}

}  // namespace velqora
