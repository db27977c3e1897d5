#include "dump/custom_timbres.h"

#include <algorithm>
#include <array>

#include "dump/signatures.h"

namespace velqora {
namespace {

bool starts_a_slot(const dt1_message& message) {
  return message.middle % 2 == 0 && message.low == 0;
}

custom_timbre_catalog catalog_in_file_order(byte_span dump) {
  custom_timbre_catalog catalog;
  std::size_t from = 0;
  while (catalog.count < custom_timbre_count) {
    const auto p = find_area_message(dump, from, timbre_memory_signature);
    if (!p) break;
    catalog.names[catalog.count++] = timbre_name::from_field(
        field_at(dump, *p + message_data_offset, timbre_name_field));
    // The next message may start anywhere after this one's first data byte;
    // the scan does not trust the message length.
    from = *p + message_data_offset + 1;
  }
  return catalog;
}

custom_timbre_catalog catalog_by_address(
    const std::vector<dt1_message>& messages) {
  constexpr std::size_t memory_size = custom_timbre_count * timbre_slot_size;
  std::array<std::uint8_t, memory_size> memory{};
  std::array<bool, custom_timbre_count> named{};
  for (const dt1_message& message : messages) {
    const std::size_t start = message.area_offset();
    if (start >= memory_size) continue;
    const std::size_t length =
        std::min(message.data.size(), memory_size - start);
    std::copy_n(message.data.begin(), length, memory.begin() + start);
    for (std::size_t at = start; at < start + length; ++at) {
      if (at % timbre_slot_size < timbre_name_field) {
        named[at / timbre_slot_size] = true;
      }
    }
  }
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

custom_timbre_catalog catalog_custom_timbres(byte_span dump,
                                             const dump_survey& survey,
                                             output_channels& out) {
  out.say("Cataloging custom timbre names...\n");
  const auto& messages = survey.timbre_messages;
  if (std::all_of(messages.begin(), messages.end(), starts_a_slot)) {
    return catalog_in_file_order(dump);
  }
  dump_oddity placed;
  placed.add(messages.front().offset);
  placed.count = messages.size();
  out.warn(oddity_line("note", placed,
                       "timbre-memory message was placed by address",
                       "timbre-memory messages were placed by address"));
  return catalog_by_address(messages);
}

}  // namespace velqora
