/*
 * Resolves a patch entry's first three bytes to the name and source of the timbre that sounds. The
 * class keeps a running image of patch memory, so messages must be added in the order they arrive;
 * names are looked up only when the list is asked for, in the catalog passed then.
 */
#include "dump/played_patch.h"

#include <algorithm>

#include "dump/rhythm_setup.h"

namespace velqora {
namespace {

constexpr std::uint8_t highest_group = 3;
constexpr std::uint8_t highest_number = 63;

constexpr timbre_name silent_name =
    timbre_name::from_text(silent_rhythm_timbre);
static_assert(silent_rhythm_timbre.size() <= timbre_name::max_length);

}  // namespace

named_patch played_patch(const patch_entry& entry,
                         const name_table<preset_timbre_count>& presets,
                         const custom_timbre_catalog& customs) {
  // Clamping keeps the preset lookups in range: number 200 becomes 63, so group 1 reaches at most
  // index 64 + 63 = 127, the last preset.
  const std::uint8_t number = std::min(entry.number, highest_number);
  switch (std::min(entry.group, highest_group)) {
    case 0:
      return {presets[number], {name_source::kind::group_a, number}};
    case 1:
      return {presets[timbres_per_group + number],
              {name_source::kind::group_b, number}};
    case 2:
      return {customs.names[number], {name_source::kind::memory, number}};
    default:
      break;
  }
  const name_source source{name_source::kind::rhythm, number};
  if (number < rhythm_bank_count) {
    return {rhythm_bank_timbres()[number], source};
  }
  return {silent_name, source};
}

void device_patch_memory::add(const dt1_message& message) {
  // One message of another size clears the flag for good, yet its data is still written.
  if (message.size != patches_per_message * patch_entry_size) {
    bulk_dump_shaped_ = false;
  }
  write_patch_memory(memory_, message);
}

patch_list device_patch_memory::played(
    const name_table<preset_timbre_count>& presets,
    const custom_timbre_catalog& customs) const {
  patch_list patches{};
  for (std::size_t k = 0; k < patch_count; ++k) {
    const std::uint8_t* entry = memory_.data() + k * patch_entry_size;
    // Patch 5 reads bytes 40 to 42; the key shift is passed along but does not affect the name.
    patches[k] = played_patch({entry[0], entry[1], entry[2]}, presets, customs);
  }
  return patches;
}

}  // namespace velqora
