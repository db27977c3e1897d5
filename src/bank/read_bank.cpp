#include "bank/read_bank.h"

#include <utility>

#include "dump/custom_timbres.h"
#include "dump/message_scan.h"
#include "dump/played_patch.h"
#include "dump/preset_timbres.h"
#include "dump/recording_channels.h"

namespace velqora {

bank_reading read_bank(byte_source& dump, std::string title,
                       output_channels& out, std::size_t journal_limit,
                       bool keep_setup, placement how) {
  const auto& presets = preset_timbres();
  bank_reading reading;
  bank& result = reading.names;
  result.title = std::move(title);
  result.patches = initial_patch_list(presets);

  // One walk over the dump feeds every reading and counts its oddities.
  // The device ignores a message with a wrong checksum, and so does every
  // reading but the classic one. The collectors' reading, logged, is the
  // device's, unless it is the classic one: then the device's is kept
  // beside it, in models of its own.
  const bool classic = how == placement::raw_dump;
  custom_timbre_collector timbres(how);
  patch_message_collector patch_messages(journal_limit, how);
  custom_timbre_collector device_timbres(placement::by_address);
  device_patch_memory device_patches;
  rhythm_setup rhythm = power_on_rhythm_setup();
  part_channel_setup channels = power_on_part_channels();
  dump_oddities oddities;
  message_reader reader(dump);
  while (const auto message = reader.next(oddities)) {
    const bool device_takes = !message->wrong_checksum;
    if (!device_takes && !classic) continue;
    if (message->area == timbre_memory_area) {
      timbres.add(*message);
      if (classic && device_takes) device_timbres.add(*message);
    }
    if (message->area == patch_memory_area) {
      patch_messages.add(*message);
      if (classic && device_takes) device_patches.add(*message);
    }
    if (!device_takes) continue;
    rhythm.apply(*message);
    channels.apply(*message);
    if (keep_setup) result.setup.apply(*message);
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
  const bool carried = how == placement::by_address;
  result.timbres_placed_by_address = carried || !timbres_bulk_shaped;
  result.patches_placed_by_address = carried || !patches_bulk_shaped;
  return reading;
}

bank read_bank(byte_span dump, std::string title, output_channels& out,
               placement how) {
  memory_source source(dump);
  return read_bank(source, std::move(title), out, default_journal_limit,
                   /*keep_setup=*/true, how)
      .names;
}

bank read_bank(const carried_input& input, std::string title,
               output_channels& out, bool keep_setup, placement raw_dump_how) {
  file_offset_channels in_file_terms(input.carried, out);
  carried_source messages = input.messages();
  const placement how = input.carrier == carried_input::kind::raw_dump
                            ? raw_dump_how
                            : placement::by_address;
  return read_bank(messages, std::move(title), in_file_terms,
                   default_journal_limit, keep_setup, how)
      .names;
}

}  // namespace velqora
