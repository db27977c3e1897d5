#include "dump/patch_list.h"

#include <algorithm>
#include <array>

#include "dump/signatures.h"

namespace velqora {
namespace {

// Preset index 0 to 127 as the group and number the device shows.
named_patch preset_patch(const name_table<preset_timbre_count>& presets,
                         std::size_t index) {
  const auto group = index < timbres_per_group ? name_source::kind::group_a
                                               : name_source::kind::group_b;
  return {presets[index],
          {group, static_cast<std::uint8_t>(index % timbres_per_group)}};
}

}  // namespace

patch_list initial_patch_list(const name_table<preset_timbre_count>& presets) {
  patch_list patches{};
  for (std::size_t k = 0; k < patch_count; ++k) {
    patches[k] = preset_patch(presets, k);
  }
  return patches;
}

std::optional<named_patch> name_patch(
    const patch_entry& entry, const name_table<preset_timbre_count>& presets,
    const custom_timbre_catalog& customs) {
  switch (entry.group) {
    case 0:
      // Group A numbers past 63 reach into group B, as the table runs on.
      if (entry.key_shift != 0 && entry.number < preset_timbre_count) {
        return preset_patch(presets, entry.number);
      }
      return std::nullopt;
    case 1:
      if (entry.number < timbres_per_group) {
        return preset_patch(presets, timbres_per_group + entry.number);
      }
      return std::nullopt;
    case 2:
      if (entry.number < custom_timbre_count) {
        return named_patch{customs.names[entry.number],
                           {name_source::kind::memory, entry.number}};
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

namespace {

// Distance from one patch message's F0 to where a file-order reading looks
// for the next: past the key, the 256 data bytes and the checksum, so that
// the next message is found from this one's F7 on.
constexpr std::size_t patch_message_skip =
    message_data_offset + patches_per_message * patch_entry_size + 1;

void name_and_report(named_patch& slot, const patch_entry& entry,
                     const name_table<preset_timbre_count>& presets,
                     const custom_timbre_catalog& customs,
                     output_channels& out) {
  if (const auto named = name_patch(entry, presets, customs)) slot = *named;
  out.log(slot.text());
  out.log("\n");
  out.print(".");
}

void resolve_in_file_order(byte_span dump, std::span<const std::size_t> offsets,
                           const name_table<preset_timbre_count>& presets,
                           const custom_timbre_catalog& customs,
                           patch_list& patches, output_channels& out) {
  std::size_t base = 0;
  for (const std::size_t p : offsets) {
    for (std::size_t k = 0; k < patches_per_message; ++k) {
      const byte_span entry =
          field_at(dump, p + message_data_offset + k * patch_entry_size, 3);
      // An entry whose deciding bytes the file does not hold names nothing.
      if (entry.size() < 3) break;
      name_and_report(patches[base + k], {entry[0], entry[1], entry[2]},
                      presets, customs, out);
    }
    base += patches_per_message;
  }
}

// Patch memory at power-on: patch k plays group k / 64, number k mod 64, with
// key shift 24 (none), fine tune 50, bender range 12, assign mode 0 and
// reverb on; so every patch starts named after the preset of its number.
std::array<std::uint8_t, patch_count * patch_entry_size> power_on_patches() {
  std::array<std::uint8_t, patch_count * patch_entry_size> memory{};
  for (std::size_t k = 0; k < patch_count; ++k) {
    const std::uint8_t entry[patch_entry_size] = {
        static_cast<std::uint8_t>(k / timbres_per_group),
        static_cast<std::uint8_t>(k % timbres_per_group),
        24,
        50,
        12,
        0,
        1,
        0};
    std::copy_n(entry, patch_entry_size, memory.begin() + k * patch_entry_size);
  }
  return memory;
}

// Walks the dump a second time: only dumps that are not bulk-dump shaped,
// small captures in practice, pay for it, and no message list is kept.
void resolve_by_address(byte_span dump,
                        const name_table<preset_timbre_count>& presets,
                        const custom_timbre_catalog& customs,
                        patch_list& patches, output_channels& out) {
  auto memory = power_on_patches();
  for_each_area_message(dump, patch_memory_area, [&](const dt1_message& m) {
    const std::size_t start = m.area_offset();
    if (start >= memory.size()) return;
    // Bytes beyond patch 127 are dropped, as the device drops them.
    const std::size_t length = std::min(m.data.size(), memory.size() - start);
    if (length == 0) return;
    std::copy_n(m.data.begin(), length, memory.begin() + start);
    const std::size_t first = start / patch_entry_size;
    const std::size_t last = (start + length - 1) / patch_entry_size;
    for (std::size_t k = first; k <= last; ++k) {
      const std::uint8_t* entry = memory.data() + k * patch_entry_size;
      name_and_report(patches[k], {entry[0], entry[1], entry[2]}, presets,
                      customs, out);
    }
  });
}

}  // namespace

void patch_message_collector::add(const dt1_message& message) {
  messages_.add(message.offset);
  if (!message.complete ||
      message.data.size() != patches_per_message * patch_entry_size) {
    bulk_dump_shaped_ = false;
  }
  if (message.offset >= file_order_from_ &&
      file_order_count_ < file_order_messages) {
    file_order_offsets_[file_order_count_++] = message.offset;
    file_order_from_ = message.offset + patch_message_skip;
  }
}

void resolve_patch_list(byte_span dump, const patch_message_collector& plan,
                        const name_table<preset_timbre_count>& presets,
                        const custom_timbre_catalog& customs,
                        patch_list& patches, output_channels& out) {
  out.print("Generating final instrument list...\n\n");
  out.log("Generating final instrument list...\n\n");
  if (plan.bulk_dump_shaped()) {
    resolve_in_file_order(dump, plan.file_order_offsets(), presets, customs,
                          patches, out);
    return;
  }
  out.warn(oddity_line("note", plan.messages(),
                       "patch-memory message was placed by address",
                       "patch-memory messages were placed by address"));
  resolve_by_address(dump, presets, customs, patches, out);
}

void resolve_patch_list(byte_span dump,
                        const name_table<preset_timbre_count>& presets,
                        const custom_timbre_catalog& customs,
                        patch_list& patches, output_channels& out) {
  patch_message_collector plan;
  for_each_area_message(dump, patch_memory_area,
                        [&](const dt1_message& m) { plan.add(m); });
  resolve_patch_list(dump, plan, presets, customs, patches, out);
}

}  // namespace velqora
