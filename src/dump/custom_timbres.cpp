#include "dump/custom_timbres.h"

#include <algorithm>
#include <array>

#include "dump/signatures.h"

namespace velqora {

namespace {

// Walks the dump a second time: only dumps that write timbres in pieces,
// small captures in practice, pay for it, and no message list is kept.
custom_timbre_catalog catalog_by_address(byte_span dump) {
  constexpr std::size_t memory_size = custom_timbre_count * timbre_slot_size;
  std::array<std::uint8_t, memory_size> memory{};
  std::array<bool, custom_timbre_count> named{};
  for_each_area_message(dump, timbre_memory_area, [&](const dt1_message& m) {
    const std::size_t start = m.area_offset();
    if (start >= memory_size) return;
    const std::size_t length = std::min(m.data.size(), memory_size - start);
    std::copy_n(m.data.begin(), length, memory.begin() + start);
    for (std::size_t slot = start / timbre_slot_size;
         slot * timbre_slot_size < start + length; ++slot) {
      if (start < slot * timbre_slot_size + timbre_name_field) {
        named[slot] = true;
      }
    }
  });
  custom_timbre_catalog catalog;
  for (std::size_t slot = 0; slot < custom_timbre_count; ++slot) {
    if (!named[slot]) continue;
    catalog.names[slot] = timbre_name::from_field(
        byte_span(memory).subspan(slot * timbre_slot_size, timbre_name_field));
    ++catalog.count;
  }
  return catalog;
}

}  // namespace

void custom_timbre_collector::add(const dt1_message& message) {
  messages_.add(message.offset);
  if (message.middle % 2 != 0 || message.low != 0) all_start_slots_ = false;
  // The next message may start anywhere after this one's first data byte;
  // the file-order reading does not trust the message length.
  if (message.offset >= file_order_from_ &&
      in_file_order_.count < custom_timbre_count) {
    in_file_order_.names[in_file_order_.count++] =
        timbre_name::from_field(field_at(
            dump_, message.offset + message_data_offset, timbre_name_field));
    file_order_from_ = message.offset + message_data_offset + 1;
  }
}

custom_timbre_catalog custom_timbre_collector::finish(
    output_channels& out) const {
  if (all_start_slots_) return in_file_order_;
  out.warn(oddity_line("note", messages_,
                       "timbre-memory message was placed by address",
                       "timbre-memory messages were placed by address"));
  return catalog_by_address(dump_);
}

custom_timbre_catalog catalog_custom_timbres(
    const custom_timbre_collector& timbres, output_channels& out) {
  out.say("Cataloging custom timbre names...\n");
  return timbres.finish(out);
}

custom_timbre_catalog catalog_custom_timbres(byte_span dump,
                                             output_channels& out) {
  custom_timbre_collector timbres(dump);
  for_each_area_message(dump, timbre_memory_area,
                        [&](const dt1_message& m) { timbres.add(m); });
  return catalog_custom_timbres(timbres, out);
}

}  // namespace velqora
