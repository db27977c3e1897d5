#include "dump/patch_list.h"

#include "dump/signatures.h"

namespace velqora {
namespace {

// Distance from one patch message's F0 to where the scan for the next may
// start: the key and 256 data bytes, less the checksum and F7 that a full
// message also carries.
constexpr std::size_t patch_message_skip =
    message_data_offset + patches_per_message * patch_entry_size + 1;

}  // namespace

patch_list initial_patch_list(const name_table<preset_timbre_count>& presets) {
  patch_list patches{};
  for (std::size_t k = 0; k < patch_count; ++k) patches[k] = presets[k];
  return patches;
}

timbre_name name_patch(const patch_entry& entry, const timbre_name& current,
                       const name_table<preset_timbre_count>& presets,
                       const custom_timbre_catalog& customs) {
  switch (entry.group) {
    case 0:
      if (entry.key_shift != 0 && entry.number < preset_timbre_count) {
        return presets[entry.number];
      }
      return current;
    case 1:
      if (entry.number < timbres_per_group) {
        return presets[timbres_per_group + entry.number];
      }
      return current;
    case 2:
      if (entry.number < custom_timbre_count) {
        return customs.names[entry.number];
      }
      return current;
    default:
      return current;
  }
}

void resolve_patch_list(byte_span dump,
                        const name_table<preset_timbre_count>& presets,
                        const custom_timbre_catalog& customs,
                        patch_list& patches, output_channels& out) {
  out.print("Generating final instrument list...\n\n");
  out.log("Generating final instrument list...\n\n");
  std::size_t base = 0;
  std::size_t from = 0;
  while (base < patch_count) {
    const auto p = find_area_message(dump, from, patch_memory_signature);
    if (!p) break;
    for (std::size_t k = 0; k < patches_per_message; ++k) {
      const byte_span entry = field_at(
          dump, *p + message_data_offset + k * patch_entry_size, 3);
      // An entry whose deciding bytes the file does not hold names nothing.
      if (entry.size() < 3) break;
      timbre_name& slot = patches[base + k];
      slot = name_patch({entry[0], entry[1], entry[2]}, slot, presets,
                        customs);
      out.log(slot.text());
      out.log("\n");
      out.print(".");
    }
    base += patches_per_message;
    from = *p + patch_message_skip;
  }
}

}  // namespace velqora
