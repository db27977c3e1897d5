/*
 * Turns a dump into the text of an instrument definition. A single walk sorts the messages by
 * memory area into two collectors, and the later stages need it complete: the timbre catalog is
 * made first because resolving the patch list takes it as input.
 */
#include "ins/build_definition.h"

#include "dump/custom_timbres.h"
#include "dump/message_scan.h"
#include "dump/patch_list.h"
#include "dump/preset_timbres.h"
#include "ins/instrument_definition.h"

namespace velqora {

std::string build_instrument_definition(byte_span dump,
                                        std::string_view bank_title,
                                        output_channels& out) {
  const auto& presets = preset_timbres();
  patch_list patches = initial_patch_list(presets);
  // One walk over the dump feeds both readings and counts its oddities.
  custom_timbre_collector timbres(dump);
  patch_message_collector patch_messages;
  dump_oddities oddities;
  message_reader reader(dump);
  while (const auto message = reader.next(oddities)) {
    if (message->area == timbre_memory_area) timbres.add(*message);
    if (message->area == patch_memory_area) patch_messages.add(*message);
  }
  // Comes after the loop because each call of next may add to the counts.
  report_oddities(oddities, out);

  const custom_timbre_catalog customs = catalog_custom_timbres(timbres, out);
  resolve_patch_list(dump, patch_messages, presets, customs, patches, out);
  return write_instrument_definition(bank_title, patches, out);
}

}  // namespace velqora
