#include "dump/custom_timbres.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "dump/signatures.h"

namespace velqora {

void custom_timbre_collector::add(const dt1_message& message) {
  messages_.add(message.offset);
  if (message.middle % 2 != 0 || message.low != 0) all_start_slots_ = false;
  if (message.area_offset() != (messages_.count - 1) * timbre_slot_size) {
    in_file_order_places_ = false;
  }
  // The next message may start anywhere after this one's first data byte;
  // the file-order reading does not trust the message length, and takes the
  // name from the file's bytes, framed or not.
  if (message.offset >= file_order_from_ &&
      in_file_order_.count < custom_timbre_count) {
    in_file_order_.names[in_file_order_.count++] =
        timbre_name::from_field(message.raw_field);
    file_order_from_ = message.offset + message_data_offset + 1;
  }

  const std::size_t start = message.area_offset();
  if (start >= memory_.size()) return;
  // Only the name fields of the model are ever read: the rest of a timbre's
  // parameters, nearly all of a dump's bytes, is not copied.
  const std::size_t end =
      start + std::min(message.data.size(), memory_.size() - start);
  std::size_t slot = start / timbre_slot_size;
  if (start % timbre_slot_size == 0 && end - start >= timbre_name_field) {
    // Nearly every message starts a slot with its whole name: a copy of
    // fixed size, not a library call per message.
    std::memcpy(memory_.data() + start, message.data.data(), timbre_name_field);
    named_[slot++] = true;
  }
  for (; slot * timbre_slot_size < end; ++slot) {
    const std::size_t name_start = slot * timbre_slot_size;
    const std::size_t from = std::max(start, name_start);
    const std::size_t to = std::min(end, name_start + timbre_name_field);
    if (from >= to) continue;
    std::copy(message.data.begin() + (from - start),
              message.data.begin() + (to - start), memory_.begin() + from);
    named_[slot] = true;
  }
}

custom_timbre_catalog custom_timbre_collector::finish(
    output_channels& out) const {
  if (rule_ == reading_rule::classic && all_start_slots_) return in_file_order_;
  // A message at its file-order place starts a slot.
  if (rule_ == reading_rule::classic || !in_file_order_places_) {
    out.warn(oddity_line("note", messages_,
                         "timbre-memory message was placed by address",
                         "timbre-memory messages were placed by address"));
  }
  custom_timbre_catalog catalog;
  for (std::size_t slot = 0; slot < custom_timbre_count; ++slot) {
    if (!named_[slot]) continue;
    catalog.names[slot] = timbre_name::from_field(
        byte_span(memory_).subspan(slot * timbre_slot_size, timbre_name_field));
    ++catalog.count;
  }
  return catalog;
}

custom_timbre_catalog catalog_custom_timbres(
    const custom_timbre_collector& timbres, output_channels& out) {
  out.say("Cataloging custom timbre names...\n");
  return timbres.finish(out);
}

custom_timbre_catalog catalog_custom_timbres(byte_span dump,
                                             output_channels& out) {
  custom_timbre_collector timbres;
  memory_source source(dump);
  for_each_area_message(source, reading_rule::classic, timbre_memory_area,
                        [&](const dt1_message& m) { timbres.add(m); });
  return catalog_custom_timbres(timbres, out);
}

}  // namespace velqora
