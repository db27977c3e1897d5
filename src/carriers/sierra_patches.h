#ifndef VELQORA_CARRIERS_SIERRA_PATCHES_H_
#define VELQORA_CARRIERS_SIERRA_PATCHES_H_

#include <cstddef>

#include "carriers/carried_messages.h"
#include "dump/timbre_name.h"

namespace velqora {

// A Sierra SCI MT-32 patch resource ("patch 1"), in either of its layouts:
//
// The classic one: the texts and settings, patches 1-48, a count n of at
// most 64 timbres and the n timbres; then the parts the game's driver finds
// by the word after the timbres: the marker AB CD brings patches 49-96, and
// then the next word is read; the marker DC BA, there or directly after the
// timbres, brings the rhythm key map and the partial reserve. Any other word
// ends the parts.
//
// The later one: 1153 bytes of tables for General MIDI songs, a 16-bit
// count n, then n bytes of raw MIDI (no delta times, running status) whose
// system-exclusive messages, F0 to F7, are the set-up.
//
// As a file (PATCH.001, 1.pat) it starts with a resource header: a type byte
// 09 or 89, a count of further header bytes, and those; tools that extract
// resources drop it. A file is recognised when its size is exactly what the
// parts of a layout add up to, with or without the header.
bool is_sierra_patch_resource(byte_span file);

// The largest such file with the classic layout: its header, 64 timbres and
// every optional part.
inline constexpr std::size_t largest_classic_patch =
    2 + 491 + 1 + 64 * 246 + 2 + 384 + 2 + 256 + 9;
// The largest such file of any layout: the longest header and the later
// layout's longest stream. Files that are no dump are read whole up to this.
inline constexpr std::size_t largest_sierra_resource =
    2 + 255 + 1153 + 2 + 0xFFFF;

// The data sets the game's driver uploads from such a file, in its order.
// Classic: the "before" text to the display, patches 1-48, the timbres,
// patches 49-96, the rhythm key map and the partial reserve when present, and
// the "after" text to the display, each a DT1 message for device 10 with its
// checksum. Later: the stream's system-exclusive messages as they stand.
// Every message has an origin at the file offset of the bytes it sends. A
// file that is no such resource gives no messages and a damage at offset 0.
carried_messages sierra_patch_messages(byte_span file);

// Patch 1's data as a game's resource volume or patch file holds it past
// its header, read as the engine reads the resource it knows as patch 1:
// the layouts are told apart as the engine tells them apart, and bytes after
// the classic layout's last part are passed over. Offsets are counted from
// `base`. Data that fit neither layout give no messages and a damage.
struct patch_data_reading {
  carried_messages carried;
  // How many bytes after the last part were passed over.
  std::size_t passed_over = 0;
};
patch_data_reading read_patch_data(byte_span data, std::size_t base = 0);

// The messages of read_patch_data.
carried_messages patch_data_messages(byte_span data, std::size_t base = 0);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_SIERRA_PATCHES_H_
