#include "writers/setup_messages.h"

#include <algorithm>
#include <vector>

#include "dump/device_memory.h"
#include "dump/signatures.h"

namespace velqora {
namespace {

// A run of written bytes that one message carries, from `offset` of its
// region on.
struct stretch {
  std::size_t offset = 0;
  std::size_t size = 0;
};

// The system area's pieces end before the partial reserve (10 00 04),
// before the channels (10 00 0D), after each channel and before the master
// volume (10 00 16).
constexpr std::array<std::size_t, 12> system_piece_ends = {
    4, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};

std::size_t piece_end(const region_layout& layout, std::size_t offset) {
  if (layout.region == memory_region::system) {
    return *std::upper_bound(system_piece_ends.begin(), system_piece_ends.end(),
                             offset);
  }
  return offset - offset % layout.piece + layout.used;
}

std::vector<stretch> written_stretches(const device_memory& memory,
                                       const region_layout& layout) {
  std::vector<stretch> stretches;
  std::size_t offset = 0;
  while (offset < layout.size) {
    if (!memory.written(layout.image_start + offset)) {
      ++offset;
      continue;
    }
    const std::size_t end = piece_end(layout, offset);
    std::size_t last = offset;
    while (last < end && last - offset < largest_setup_data &&
           memory.written(layout.image_start + last)) {
      ++last;
    }
    stretches.push_back({offset, last - offset});
    offset = last;
  }
  return stretches;
}

// True when every stretch starts a piece of `piece` bytes and they do not
// stand at pieces 0, 1, 2... in turn: a reading that takes such messages in
// file order would place them elsewhere than their addresses say.
bool read_out_of_place(const std::vector<stretch>& stretches, std::size_t piece,
                       std::size_t whole_size) {
  bool in_place = true;
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    if (stretches[i].offset % piece != 0) return false;
    if (whole_size != 0 && stretches[i].size != whole_size) return false;
    if (stretches[i].offset != i * piece) in_place = false;
  }
  return !in_place;
}

// Sends the first stretch as two messages, the first `head` bytes long.
void split_first(std::vector<stretch>& stretches, std::size_t head) {
  if (stretches.empty() || stretches.front().size < 2) return;
  head = std::min(head, stretches.front().size - 1);
  const stretch rest{stretches.front().offset + head,
                     stretches.front().size - head};
  stretches.front().size = head;
  stretches.insert(stretches.begin() + 1, rest);
}

setup_message frame(std::uint8_t area, std::size_t address, byte_span data) {
  setup_message message;
  auto& bytes = message.storage;
  std::copy(dump_header.begin(), dump_header.end(), bytes.begin());
  std::size_t size = dump_header.size();
  bytes[size++] = area;
  bytes[size++] = static_cast<std::uint8_t>(address / 128);
  bytes[size++] = static_cast<std::uint8_t>(address % 128);
  std::copy(data.begin(), data.end(), bytes.begin() + size);
  size += data.size();
  unsigned sum = 0;
  for (std::size_t i = dump_header.size(); i < size; ++i) sum += bytes[i];
  bytes[size++] = static_cast<std::uint8_t>((128 - sum % 128) % 128);
  bytes[size++] = end_of_exclusive;
  message.size = size;
  return message;
}

void send_stretches(const device_memory& memory, const region_layout& layout,
                    const std::vector<stretch>& stretches,
                    const std::function<void(const setup_message&)>& send) {
  std::array<std::uint8_t, largest_setup_data> data{};
  for (const stretch& s : stretches) {
    for (std::size_t i = 0; i < s.size; ++i) {
      data[i] = memory.value(layout.image_start + s.offset + i);
    }
    send(frame(layout.area, layout.start + s.offset,
               byte_span(data).first(s.size)));
  }
}

// True when the display's written bytes are exactly `text`.
bool display_holds(const device_memory& memory,
                   const std::vector<stretch>& stretches, byte_span text) {
  if (stretches.size() != 1 || stretches.front().offset != 0 ||
      stretches.front().size != text.size()) {
    return false;
  }
  const std::size_t start = layout_of(memory_region::display).image_start;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (memory.value(start + i) != text[i]) return false;
  }
  return true;
}

}  // namespace

void for_each_setup_message(
    const bank& names, const std::function<void(const setup_message&)>& send) {
  const device_memory& memory = names.setup;
  const region_layout& display = layout_of(memory_region::display);
  const byte_span title_text = memory.opening_display();
  if (!title_text.empty()) send(frame(display.area, display.start, title_text));
  if (memory.resets()) {
    // A reset carries one data byte, as the usual senders give it.
    constexpr std::array<std::uint8_t, 1> reset_data = {0x01};
    setup_message reset = frame(reset_area, 0, reset_data);
    reset.reset = true;
    send(reset);
  }
  for (const region_layout& layout : region_layouts) {
    std::vector<stretch> stretches = written_stretches(memory, layout);
    if (layout.region == memory_region::timbre_memory &&
        names.timbres_placed_by_address &&
        read_out_of_place(stretches, layout.piece, 0)) {
      // The name in a message of its own: the rest then starts no slot.
      split_first(stretches, timbre_name::max_length);
    }
    if (layout.region == memory_region::patch_memory &&
        names.patches_placed_by_address &&
        read_out_of_place(stretches, largest_setup_data, largest_setup_data)) {
      split_first(stretches, 8);
    }
    if (layout.region == memory_region::display && !title_text.empty() &&
        display_holds(memory, stretches, title_text)) {
      continue;
    }
    send_stretches(memory, layout, stretches, send);
  }
}

}  // namespace velqora
