#ifndef VELQORA_DUMP_PATCH_LIST_H_
#define VELQORA_DUMP_PATCH_LIST_H_

#include <cstddef>
#include <cstdint>

#include "dump/custom_timbres.h"
#include "dump/message_scan.h"
#include "dump/output_channels.h"
#include "dump/preset_timbres.h"
#include "dump/timbre_name.h"

namespace velqora {

inline constexpr std::size_t patch_count = 128;
// Bytes of one patch in patch memory.
inline constexpr std::size_t patch_entry_size = 8;
// Patches that one full patch-memory message of 256 data bytes carries.
inline constexpr std::size_t patches_per_message = 32;

using patch_list = name_table<patch_count>;

// The three bytes of a patch entry that decide its name.
struct patch_entry {
  std::uint8_t group = 0;      // 0 group A, 1 group B, 2 memory, 3 rhythm
  std::uint8_t number = 0;     // timbre number within the group
  std::uint8_t key_shift = 0;  // read only as "zero or not"
};

// The starting list: slot k holds preset name k.
patch_list initial_patch_list(const name_table<preset_timbre_count>& presets);

// The name that a patch gets from `entry`, where `current` is the name its
// slot holds now. Entries that name no timbre of the tables (rhythm, numbers
// out of range, group A with key shift 0) leave the slot as it is.
timbre_name name_patch(const patch_entry& entry, const timbre_name& current,
                       const name_table<preset_timbre_count>& presets,
                       const custom_timbre_catalog& customs);

// Names the patches from the dump's patch-memory messages, logging every
// name set and printing a dot for it.
//
// When every patch-memory message is whole and carries 256 data bytes (the
// shape of a device's bulk dump), the messages are taken in file order and
// each fills the next 32 slots, whatever its address says. Otherwise they
// are placed by address into a model of patch memory that starts at the
// power-on state, as the device does: after each message, each patch it
// touched is named anew, in ascending order. A note says so on the
// diagnostics channel.
void resolve_patch_list(byte_span dump, const dump_survey& survey,
                        const name_table<preset_timbre_count>& presets,
                        const custom_timbre_catalog& customs,
                        patch_list& patches, output_channels& out);

}  // namespace velqora

#endif  // VELQORA_DUMP_PATCH_LIST_H_
