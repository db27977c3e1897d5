#ifndef VELQORA_DUMP_PATCH_LIST_H_
#define VELQORA_DUMP_PATCH_LIST_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "dump/byte_source.h"
#include "dump/custom_timbres.h"
#include "dump/message_scan.h"
#include "dump/name_source.h"
#include "dump/output_channels.h"
#include "dump/preset_timbres.h"
#include "dump/reading_rule.h"
#include "dump/timbre_name.h"

namespace velqora {

inline constexpr std::size_t patch_count = 128;
// Bytes of one patch in patch memory.
inline constexpr std::size_t patch_entry_size = 8;
// Patches that one full patch-memory message of 256 data bytes carries.
inline constexpr std::size_t patches_per_message = 32;

// A patch's name and the timbre it was taken from.
struct named_patch {
  timbre_name name;
  name_source source;

  constexpr std::string_view text() const { return name.text(); }
};

using patch_list = std::array<named_patch, patch_count>;

// The three bytes of a patch entry that decide its name.
struct patch_entry {
  std::uint8_t group = 0;      // 0 group A, 1 group B, 2 memory, 3 rhythm
  std::uint8_t number = 0;     // timbre number within the group
  std::uint8_t key_shift = 0;  // read only as "zero or not"
};

// The bytes of patch memory, patch k's entry from 8 * k on.
using patch_memory = std::array<std::uint8_t, patch_count * patch_entry_size>;

// Patch memory at power-on: patch k plays group k / 64, number k mod 64,
// with key shift 24 (none), fine tune 50, bender range 12, assign mode 0
// and reverb on; so every patch starts named after the preset of its number.
patch_memory power_on_patch_memory();

// Patches touched by a write: first to last, none when first > last.
struct touched_patches {
  std::size_t first = 1;
  std::size_t last = 0;
};

// Writes `message`'s data into `memory` at its address; bytes past patch
// 127 are dropped, as the device drops them.
touched_patches write_patch_memory(patch_memory& memory,
                                   const dt1_message& message);

// The starting list: slot k holds preset name k.
patch_list initial_patch_list(const name_table<preset_timbre_count>& presets);

// The name that a patch gets from `entry` in the classic reading. Nothing
// for entries that name no timbre of the tables (rhythm, numbers out of
// range, group A with key shift 0): the slot keeps the name it has, and
// where that came from. The device reads an entry otherwise: see
// played_patch.
std::optional<named_patch> name_patch(
    const patch_entry& entry, const name_table<preset_timbre_count>& presets,
    const custom_timbre_catalog& customs);

// Bytes that a reading keeps, by default, of the names that placing patch
// messages by address gives, to log them once the timbres are known: some
// 87,000 names, the patch memory of some 2,700 full patch messages, far more
// than any real dump sets. Past that the dump is read a second time.
inline constexpr std::size_t default_journal_limit = 256 * 1024;

// Takes the dump's patch-memory messages in file order and keeps what either
// reading needs, so that a dump of any size costs the same memory: the data
// of the four messages that a file-order reading uses, and a model of patch
// memory with the entries that each message touched, in order, up to
// `journal_limit` bytes.
//
// Under the device's rule, every message is placed by address.
// The note is then given unless the dump has the bulk-dump shape and the m-th
// message starts at patch 32 * m, where the file-order reading would have put
// it too.
class patch_message_collector {
 public:
  explicit patch_message_collector(
      std::size_t journal_limit = default_journal_limit,
      reading_rule rule = reading_rule::classic);

  void add(const dt1_message& message);

  // Every message whole and of 256 data bytes: the shape of a device's bulk
  // dump, read in file order.
  bool bulk_dump_shaped() const { return bulk_dump_shaped_; }
  // The names are those of a model of patch memory, not of file order.
  bool placed_by_address() const {
    return rule_ == reading_rule::device || !bulk_dump_shaped_;
  }
  const dump_oddity& messages() const { return messages_; }
  // The reading is by address and the patches it named could not all be
  // kept: it walks the dump again from the start.
  bool needs_second_walk() const {
    return placed_by_address() && journal_overflowed_;
  }

 private:
  friend bool resolve_patch_list(byte_source&, const patch_message_collector&,
                                 const name_table<preset_timbre_count>&,
                                 const custom_timbre_catalog&, patch_list&,
                                 output_channels&);
  static constexpr std::size_t file_order_messages =
      patch_count / patches_per_message;
  static constexpr std::size_t file_order_bytes =
      patches_per_message * patch_entry_size;

  reading_rule rule_;
  bool bulk_dump_shaped_ = true;
  // Each message stood where the file-order reading puts it.
  bool in_file_order_places_ = true;
  dump_oddity messages_;
  std::array<std::array<std::uint8_t, file_order_bytes>, file_order_messages>
      file_order_data_{};
  patch_memory memory_;
  // Three bytes a named patch: its number (with the key-shift flag in the
  // top bit), group and timbre number.
  std::vector<std::uint8_t> journal_;
  std::size_t journal_limit_;
  bool journal_overflowed_ = false;
};

// Names the patches from the dump's patch-memory messages, logging every
// name set and printing a dot for it.
//
// A dump of the bulk-dump shape is read in file order: each message fills
// the next 32 slots, whatever its address says. Otherwise the messages are
// placed by address into a model of patch memory that starts at the power-on
// state, as the device does: after each message, each patch it touched is
// named anew, in ascending order. A note says so on the diagnostics channel.
// Under the device's rule, every dump is read by address, each patch named
// by what the device plays (played_patch), from the messages the device
// takes alone.
// When the collector could not keep every name, `dump` is read again from
// where it stands (rewound by the caller); false when that reading failed.
bool resolve_patch_list(byte_source& dump, const patch_message_collector& plan,
                        const name_table<preset_timbre_count>& presets,
                        const custom_timbre_catalog& customs,
                        patch_list& patches, output_channels& out);

// Reads the whole dump for its patches alone (for tests and tools; a run
// collects timbres and patches in one walk).
void resolve_patch_list(byte_span dump,
                        const name_table<preset_timbre_count>& presets,
                        const custom_timbre_catalog& customs,
                        patch_list& patches, output_channels& out);

}  // namespace velqora

#endif  // VELQORA_DUMP_PATCH_LIST_H_
