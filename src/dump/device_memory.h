#ifndef VELQORA_DUMP_DEVICE_MEMORY_H_
#define VELQORA_DUMP_DEVICE_MEMORY_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "dump/message_scan.h"
#include "dump/timbre_name.h"

namespace velqora {

// The stretches of the MT-32's address map that hold what a set-up can
// write, in the order a set-up is sent to the device: the system area first
// (a channel write silences parts), then the memories that patch temp reads
// at a program change, then the temporary areas, the display last.
enum class memory_region : std::uint8_t {
  system,
  timbre_memory,
  patch_memory,
  rhythm_setup,
  patch_temp,
  timbre_temp,
  display,
};

inline constexpr std::size_t memory_region_count = 7;

// Where a region stands in the address map and how a set-up splits it:
// no message may cross from one piece into the next.
struct region_layout {
  memory_region region;
  std::uint8_t area;  // address high byte
  std::size_t start;  // from the area's start, in 7-bit address terms
  std::size_t size;
  // Bytes of a piece (a timbre slot, a part), or the region's size.
  std::size_t piece;
  // Bytes of a piece that are mapped; the rest (a timbre slot's last ten)
  // is no memory of the device.
  std::size_t used;
  // Where the region's bytes stand in the image.
  std::size_t image_start;
};

inline constexpr std::array<region_layout, memory_region_count> region_layouts =
    {{
        {memory_region::system, system_area, 0x00, 23, 23, 23, 0},
        {memory_region::timbre_memory, timbre_memory_area, 0x00,
         timbre_memory_size, 256, 246, 23},
        {memory_region::patch_memory, patch_memory_area, 0x00,
         patch_memory_size, patch_memory_size, patch_memory_size,
         23 + timbre_memory_size},
        {memory_region::rhythm_setup, rhythm_setup_area, 0x90, 85 * 4, 85 * 4,
         85 * 4, 23 + timbre_memory_size + patch_memory_size},
        {memory_region::patch_temp, rhythm_setup_area, 0x00, 9 * 16, 16, 16,
         23 + timbre_memory_size + patch_memory_size + 340},
        {memory_region::timbre_temp, 0x04, 0x00, 8 * 246, 246, 246,
         23 + timbre_memory_size + patch_memory_size + 340 + 144},
        {memory_region::display, 0x20, 0x00, 20, 20, 20,
         23 + timbre_memory_size + patch_memory_size + 340 + 144 + 1968},
    }};

inline constexpr std::size_t device_image_size =
    region_layouts.back().image_start + region_layouts.back().size;

// Address high byte of the write that resets the device.
inline constexpr std::uint8_t reset_area = 0x7F;

// What an input leaves in the device's mapped memory: every byte it wrote,
// with the last value written, and nothing else. Data sets are applied in
// the order the device gets them; bytes outside the map (past an area's
// end, a timbre slot's unused tail) are not kept.
//
// A reset is remembered, not played: the names of a reading never forget
// what came before a reset, and a set-up read back must name the same.
class device_memory {
 public:
  void apply(const dt1_message& message);

  bool written(std::size_t image_offset) const;
  std::uint8_t value(std::size_t image_offset) const {
    return values_[image_offset];
  }
  // True when the input wrote any byte the device keeps.
  bool holds_data() const { return holds_data_; }
  bool resets() const { return resets_; }

  // The data of the input's first data set when it writes the display from
  // its first byte, as far as the display reaches: the text a title is
  // taken from. Empty otherwise.
  byte_span opening_display() const {
    return byte_span(opening_display_).first(opening_display_size_);
  }

 private:
  // Copies `data` to the image from `image_offset` on and marks it written.
  void store(std::size_t image_offset, byte_span data);
  // The part of a write from area offset `from` that lands in `layout`,
  // a region of one piece.
  void store_in(const region_layout& layout, std::size_t from, byte_span data);

  // Every byte of a large dump passes through here: the written marks are
  // bits, set a word at a time.
  std::array<std::uint8_t, device_image_size> values_{};
  std::array<std::uint64_t, (device_image_size + 63) / 64> written_{};
  // Timbre slots written whole, one bit a slot: the usual write, marked at
  // the cost of one bit.
  std::uint64_t whole_timbres_ = 0;
  bool holds_data_ = false;
  bool resets_ = false;
  bool first_seen_ = false;
  std::array<std::uint8_t, 20> opening_display_{};
  std::size_t opening_display_size_ = 0;
};

const region_layout& layout_of(memory_region region);

}  // namespace velqora

#endif  // VELQORA_DUMP_DEVICE_MEMORY_H_
