/*
 * Turns the dump's writes to patch memory into the list of patch names. A collector first takes
 * each patch message in file order, noting whether the messages have the bulk-dump shape and
 * journalling the patches they change. resolve_patch_list then names the patches in one of three
 * ways: from the kept file-order data, by replaying the journal, or by walking the dump again
 * where the journal overflowed. The list passed in should already hold starting names, since a
 * patch that is not written, or whose entry gives no name in the classic reading, keeps the name
 * it has.
 */
#include "dump/patch_list.h"

#include <algorithm>
#include <array>

#include "dump/played_patch.h"
#include "dump/signatures.h"

namespace velqora {
namespace {

// Preset index 0 to 127 as the group and number the device shows.
named_patch preset_patch(const name_table<preset_timbre_count>& presets,
                         std::size_t index) {
  // Index 70, for example, becomes number 6 of group B, while its name still comes from entry 70
  // of the table.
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

// Gives no value where the entry names no timbre, which leaves the caller's slot as it was. The
// key shift matters for group 0 alone, where zero means no name.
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
      // Unlike group 0, a number past the group's end is refused here, as the sum would run beyond
      // the preset table.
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

// Runs once per changed entry, so a patch written twice is logged twice and the later name stays.
// The slot's text is logged even when name_patch gave nothing and the slot is unchanged.
void name_and_report(named_patch& slot, const patch_entry& entry,
                     bool as_device,
                     const name_table<preset_timbre_count>& presets,
                     const custom_timbre_catalog& customs,
                     output_channels& out) {
  if (as_device) {
    slot = played_patch(entry, presets, customs);
  } else if (const auto named = name_patch(entry, presets, customs)) {
    slot = *named;
  }
  out.log(slot.text());
  out.log("\n");
  out.print(".");
}

}  // namespace

// Patch 70 gets group 1, number 6, the same timbre that initial_patch_list gives it. A message
// that covers part of an entry is completed from these bytes.
patch_memory power_on_patch_memory() {
  patch_memory memory{};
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

touched_patches write_patch_memory(patch_memory& memory,
                                   const dt1_message& message) {
  const std::size_t start = message.area_offset();
  // This test must precede the subtraction below, which is unsigned and would wrap for a start
  // past the end.
  if (start >= memory.size()) return {};
  const std::size_t length =
      std::min(message.data.size(), memory.size() - start);
  // Without this, an empty message at offset 0 would wrap in the last-patch calculation below.
  if (length == 0) return {};
  std::copy_n(message.data.begin(), length, memory.begin() + start);
  // The range is inclusive and counts partly covered patches: 10 bytes at offset 12 cover bytes 12
  // to 21, which gives patches 1 and 2.
  return {start / patch_entry_size, (start + length - 1) / patch_entry_size};
}

namespace {

// Writes `message` into the model of patch memory; calls `touched` with the
// number and the bytes of each patch it changed, in ascending order.
template <typename Touched>
void place_by_address(patch_memory& memory, const dt1_message& message,
                      Touched touched) {
  const auto [first, last] = write_patch_memory(memory, message);
  for (std::size_t k = first; k <= last; ++k) {
    // The entry is read from the model and not from the message, so bytes the message left alone
    // keep their earlier values.
    const std::uint8_t* entry = memory.data() + k * patch_entry_size;
    touched(k, patch_entry{entry[0], entry[1], entry[2]});
  }
}

// Patch numbers fill the low seven bits of a journal byte, which leaves the top bit free to say
// that the key shift is not zero.
constexpr std::uint8_t key_shift_flag = 0x80;
constexpr std::size_t journal_first_page = 4096;

}  // namespace

patch_message_collector::patch_message_collector(std::size_t journal_limit,
                                                 reading_rule rule)
    : rule_(rule),
      memory_(power_on_patch_memory()),
      journal_limit_(journal_limit) {}

void patch_message_collector::add(const dt1_message& message) {
  // Counted first, so that count - 1 is this message's index in the checks below.
  messages_.add(message.offset);
  if (!message.complete || message.size != file_order_bytes) {
    bulk_dump_shaped_ = false;
  }
  if (message.area_offset() != (messages_.count - 1) * file_order_bytes) {
    in_file_order_places_ = false;
  }
  // In a dump of the bulk-dump shape the messages follow one another whole,
  // so the four that a file-order reading takes are the first four.
  if (messages_.count <= file_order_messages) {
    auto& kept = file_order_data_[messages_.count - 1];
    std::copy_n(message.data.begin(),
                std::min(message.data.size(), kept.size()), kept.begin());
  }
  // Past the journal's end the second walk places the messages anew.
  if (journal_overflowed_) return;
  place_by_address(
      memory_, message, [this](std::size_t k, const patch_entry& entry) {
        // The overflow can come partway through a message, and its remaining patches still arrive
        // here.
        if (journal_overflowed_) return;
        if (journal_.size() + 3 > journal_limit_) {
          // The second walk gives every name again.
          journal_overflowed_ = true;
          // Swapping with an empty vector gives the storage back, which clear() would not do.
          std::vector<std::uint8_t>().swap(journal_);
          return;
        }
        // A journal past its first page belongs to a large
        // dump: it is taken up to the program's limit at once,
        // since growing it step by step would copy it and touch
        // twice its pages. A small dump keeps a small journal.
        if (journal_.size() + 3 > journal_.capacity() &&
            journal_.capacity() >= journal_first_page) {
          journal_.reserve(std::min(journal_limit_, default_journal_limit));
        }
        const auto number = static_cast<std::uint8_t>(
            k | (entry.key_shift != 0 ? key_shift_flag : 0));
        // Not a range insert: that is a library call per entry.
        journal_.push_back(number);
        journal_.push_back(entry.group);
        journal_.push_back(entry.number);
      });
}

bool resolve_patch_list(byte_source& dump, const patch_message_collector& plan,
                        const name_table<preset_timbre_count>& presets,
                        const custom_timbre_catalog& customs,
                        patch_list& patches, output_channels& out) {
  out.print("Generating final instrument list...\n\n");
  out.log("Generating final instrument list...\n\n");
  if (!plan.placed_by_address()) {
    const auto kept = static_cast<std::size_t>(std::min<std::uint64_t>(
        plan.messages_.count, patch_message_collector::file_order_messages));
    for (std::size_t m = 0; m < kept; ++m) {
      const auto& data = plan.file_order_data_[m];
      for (std::size_t k = 0; k < patches_per_message; ++k) {
        const std::uint8_t* entry = data.data() + k * patch_entry_size;
        // The place in the list follows from the message's order in the file; its address is not
        // looked at.
        name_and_report(patches[m * patches_per_message + k],
                        {entry[0], entry[1], entry[2]}, false, presets, customs,
                        out);
      }
    }
    return true;
  }
  if (!plan.bulk_dump_shaped_ || !plan.in_file_order_places_) {
    out.warn(oddity_line("note", plan.messages(),
                         "patch-memory message was placed by address",
                         "patch-memory messages were placed by address"));
  }
  const bool as_device = plan.rule_ == reading_rule::device;
  if (!plan.needs_second_walk()) {
    const auto& journal = plan.journal_;
    for (std::size_t at = 0; at + 3 <= journal.size(); at += 3) {
      const std::uint8_t number = journal[at];
      // Replayed in file order, so later writes win. Patch 5 with key shift 24 was stored as 0x85
      // and comes back as patch 5 with key shift 0x80, which name_patch treats alike, as it tests
      // only for zero.
      name_and_report(patches[number & ~key_shift_flag],
                      {journal[at + 1], journal[at + 2],
                       static_cast<std::uint8_t>(number & key_shift_flag)},
                      as_device, presets, customs, out);
    }
    return true;
  }
  // Starts afresh because the collector's memory already holds later writes, which would show
  // through wherever an early message covers only part of an entry.
  auto memory = power_on_patch_memory();
  // Reads from wherever the source stands, so the caller must have rewound it after the collecting
  // walk.
  for_each_area_message(
      dump, plan.rule_, patch_memory_area, [&](const dt1_message& m) {
        place_by_address(memory, m,
                         [&](std::size_t k, const patch_entry& entry) {
                           name_and_report(patches[k], entry, as_device,
                                           presets, customs, out);
                         });
      });
  // The names may be incomplete if a read failed; the two earlier returns do not read the dump and
  // report success.
  return !dump.failed();
}

void resolve_patch_list(byte_span dump,
                        const name_table<preset_timbre_count>& presets,
                        const custom_timbre_catalog& customs,
                        patch_list& patches, output_channels& out) {
  memory_source source(dump);
  patch_message_collector plan;
  for_each_area_message(source, reading_rule::classic, patch_memory_area,
                        [&](const dt1_message& m) { plan.add(m); });
  // The collecting walk has used up the source, and a second walk needs it from the start.
  source.rewind();
  resolve_patch_list(source, plan, presets, customs, patches, out);
}

}  // namespace velqora
