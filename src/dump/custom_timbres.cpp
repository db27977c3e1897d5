#include "dump/custom_timbres.h"

#include "dump/signatures.h"

namespace velqora {

custom_timbre_catalog catalog_custom_timbres(byte_span dump,
                                             output_channels& out) {
  out.say("Cataloging custom timbre names...\n");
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

}  // namespace velqora
