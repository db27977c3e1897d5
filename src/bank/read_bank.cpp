#include "bank/read_bank.h"

#include <utility>

#include "dump/custom_timbres.h"
#include "dump/message_scan.h"
#include "dump/played_patch.h"
#include "dump/preset_timbres.h"
#include "dump/recording_channels.h"

namespace velqora {

bank_reading read_bank(byte_source& dump, std::string title,
                       output_channels& out, reading_rule rule,
                       std::size_t journal_limit, bool keep_setup) {
  const auto& presets = preset_timbres();
  bank_reading reading;
  bank& result = reading.names;
  result.title = std::move(title);
  result.patches = initial_patch_list(presets);

  // One walk over the dump feeds every reading and counts its oddities.
  // The collectors' reading, logged, is the rule's; under the classic rule
  // the device's is kept beside it, in models of its own, from the
  // messages as the device frames them.
  const bool classic = rule == reading_rule::classic;
  custom_timbre_collector timbres(rule);
  patch_message_collector patch_messages(journal_limit, rule);
  custom_timbre_collector device_timbres(reading_rule::device);
  device_patch_memory device_patches;
  rhythm_setup rhythm = power_on_rhythm_setup();
  part_channel_setup channels = power_on_part_channels();
  dump_oddities oddities;
  message_reader reader(dump, rule);
  framed_message framed;
  while (reader.next(framed, oddities)) {
    const dt1_message* logged = classic ? framed.classic : framed.device;
    if (logged != nullptr) {
      if (logged->area == timbre_memory_area) timbres.add(*logged);
      if (logged->area == patch_memory_area) patch_messages.add(*logged);
    }
    const dt1_message* taken = framed.device;
    if (taken == nullptr) continue;
    if (classic) {
      if (taken->area == timbre_memory_area) device_timbres.add(*taken);
      if (taken->area == patch_memory_area) device_patches.add(*taken);
    }
    rhythm.apply(*taken);
    channels.apply(*taken);
    if (keep_setup) result.setup.apply(*taken);
  }
  if (dump.failed()) {
    reading.failure = read_failure::input_failed;
    return reading;
  }
  if (patch_messages.needs_second_walk() && !dump.rewind()) {
    reading.failure = read_failure::input_read_once;
    return reading;
  }
  report_oddities(oddities, out);

  const custom_timbre_catalog customs = catalog_custom_timbres(timbres, out);
  if (!resolve_patch_list(dump, patch_messages, presets, customs,
                          result.patches, out)) {
    reading.failure = read_failure::input_failed;
    return reading;
  }
  // The shape of the messages the device takes, which the set-up keeps.
  bool timbres_bulk_shaped = timbres.bulk_dump_shaped();
  bool patches_bulk_shaped = patch_messages.bulk_dump_shaped();
  if (classic) {
    recording_channels unsaid;
    const custom_timbre_catalog played_customs = device_timbres.finish(unsaid);
    result.classic_patches = result.patches;
    result.patches = device_patches.played(presets, played_customs);
    result.rhythm_keys = name_rhythm_keys(rhythm, played_customs);
    timbres_bulk_shaped = device_timbres.bulk_dump_shaped();
    patches_bulk_shaped = device_patches.bulk_dump_shaped();
  } else {
    result.rhythm_keys = name_rhythm_keys(rhythm, customs);
  }
  result.channels = channels_of(channels);
  result.timbres_placed_by_address = !timbres_bulk_shaped;
  result.patches_placed_by_address = !patches_bulk_shaped;
  return reading;
}

bank read_bank(byte_span dump, std::string title, output_channels& out,
               reading_rule rule) {
  memory_source source(dump);
  return read_bank(source, std::move(title), out, rule).names;
}

bank read_bank(const carried_input& input, std::string title,
               output_channels& out, bool keep_setup) {
  file_offset_channels in_file_terms(input.carried, out);
  carried_source messages = input.messages();
  bank names =
      read_bank(messages, std::move(title), in_file_terms, reading_rule::device,
                default_journal_limit, keep_setup)
          .names;
  // Only a raw dump's own messages have a shape that a set-up keeps: the
  // stream a carrier makes is its set-up's messages, in play order.
  if (input.carrier != carried_input::kind::raw_dump) {
    names.timbres_placed_by_address = true;
    names.patches_placed_by_address = true;
  }
  return names;
}

bank power_on_bank() {
  recording_channels unsaid;
  return read_bank(byte_span(), "", unsaid, reading_rule::device);
}

}  // namespace velqora
