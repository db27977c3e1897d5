/*
 * Keeps an image of the device's memory, built from data sets applied in order. Each message is
 * sent by its address area to the regions it can touch, clipped to them and copied, so a later
 * write replaces an earlier one. Which bytes were written is kept in two sets of marks, one bit a
 * byte and one bit a whole timbre slot, and a query has to consult both.
 */
#include "dump/device_memory.h"

#include <algorithm>
#include <cstring>

namespace velqora {

namespace {

// layout_of indexes the table by the enum's value, so a row out of order would send writes to the
// wrong region; the assertion stops the build instead.
constexpr bool table_in_region_order() {
  for (std::size_t k = 0; k < region_layouts.size(); ++k) {
    if (static_cast<std::size_t>(region_layouts[k].region) != k) return false;
  }
  return true;
}
static_assert(table_in_region_order());

// Copies a block of 32 bytes at a time: GCC turns a copy of a few hundred
// bytes, the size of a timbre, into `rep movsb`, whose start-up cost on
// many processors is that of the whole copy done by vector moves, and the
// copy is made for every data set of a dump.
void copy_bytes(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
  for (; n >= 32; n -= 32, to += 32, from += 32) std::memcpy(to, from, 32);
  for (; n > 0; --n) *to++ = *from++;
}

}  // namespace

const region_layout& layout_of(memory_region region) {
  return region_layouts[static_cast<std::size_t>(region)];
}

bool device_memory::written(std::size_t image_offset) const {
  const region_layout& timbres = layout_of(memory_region::timbre_memory);
  if (image_offset >= timbres.image_start &&
      image_offset < timbres.image_start + timbres.size) {
    const std::size_t in_region = image_offset - timbres.image_start;
    // A slot written whole has no byte marks from that write, so its bit answers for the 246 used
    // bytes. Otherwise the byte marks below decide.
    if ((whole_timbres_ >> (in_region / timbres.piece) & 1) != 0) {
      return in_region % timbres.piece < timbres.used;
    }
  }
  return (written_[image_offset / 64] >> (image_offset % 64) & 1) != 0;
}

void device_memory::store(std::size_t image_offset, byte_span data) {
  if (data.empty()) return;
  copy_bytes(values_.data() + image_offset, data.data(), data.size());
  holds_data_ = true;
  std::size_t bit = image_offset;
  const std::size_t end = image_offset + data.size();
  while (bit < end) {
    const std::size_t in_word = bit % 64;
    const std::size_t count = std::min<std::size_t>(64 - in_word, end - bit);
    // A shift by 64 is undefined, hence the separate case for a full word. For 246 bytes at offset
    // 23 the counts are 41, 64, 64, 64 and 13.
    const std::uint64_t ones =
        count == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << count) - 1);
    written_[bit / 64] |= ones << in_word;
    bit += count;
  }
}

void device_memory::store_in(const region_layout& layout, std::size_t from,
                             byte_span data) {
  // Both ends are area offsets. Eight bytes from offset 140 give patch temp the first four (140 to
  // 143) and rhythm setup, which starts at 144, the other four.
  const std::size_t first = std::max(from, layout.start);
  const std::size_t end =
      std::min(from + data.size(), layout.start + layout.size);
  if (first >= end) return;
  store(layout.image_start + (first - layout.start),
        data.subspan(first - from, end - first));
}

void device_memory::apply(const dt1_message& message) {
  const bool first = !first_seen_;
  // Set before the area is looked at, so a first message of another kind, even a reset, rules out
  // an opening display text later.
  first_seen_ = true;
  const std::size_t from = message.area_offset();
  const byte_span data = message.data;
  switch (message.area) {
    case reset_area:
      resets_ = true;
      return;
    case timbre_memory_area: {
      // A slot's last ten bytes are no memory of the device.
      const region_layout& layout = layout_of(memory_region::timbre_memory);
      constexpr std::size_t slot = 256;
      constexpr std::size_t used = 246;
      const std::size_t end = std::min(from + data.size(), layout.size);
      std::size_t at = from;
      // Only the slot the message starts in can take this path; the loop below handles later
      // slots. With 300 bytes from offset 512, slot 2 is marked whole, and the loop stores the 44
      // bytes from offset 768 on.
      if (from % slot == 0 && end - from >= used) {
        copy_bytes(values_.data() + layout.image_start + from, data.data(),
                   used);
        whole_timbres_ |= std::uint64_t{1} << (from / slot);
        holds_data_ = true;
        at = from + slot;
      }
      while (at < end) {
        const std::size_t slot_start = at / slot * slot;
        const std::size_t used_end = std::min(slot_start + used, end);
        if (at < used_end) {
          store(layout.image_start + at,
                data.subspan(at - from, used_end - at));
        }
        at = slot_start + slot;
      }
      return;
    }
    case rhythm_setup_area:
      store_in(layout_of(memory_region::patch_temp), from, data);
      store_in(layout_of(memory_region::rhythm_setup), from, data);
      return;
    case 0x04:
      store_in(layout_of(memory_region::timbre_temp), from, data);
      return;
    case patch_memory_area:
      store_in(layout_of(memory_region::patch_memory), from, data);
      return;
    case system_area:
      store_in(layout_of(memory_region::system), from, data);
      return;
    case 0x20:
      store_in(layout_of(memory_region::display), from, data);
      // Kept apart from the image, where later display writes may replace the text.
      if (first && from == 0) {
        opening_display_size_ = std::min(data.size(), opening_display_.size());
        std::copy_n(data.begin(), opening_display_size_,
                    opening_display_.begin());
      }
      return;
    default:
      return;
  }
}

}  // namespace velqora
