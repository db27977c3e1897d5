#ifndef VELQORA_CARRIERS_SIERRA_PATCHES_H_
#define VELQORA_CARRIERS_SIERRA_PATCHES_H_

#include "carriers/carried_messages.h"
#include "dump/timbre_name.h"

namespace velqora {

// A Sierra SCI MT-32 patch resource (PATCH.001), with or without its 2-byte
// resource header 89 00: the texts and settings, patches 1-48, a count n of
// at most 64 timbres and the n timbres; then, optionally, the marker AB CD
// and patches 49-96; then, only after those, optionally the marker DC BA,
// the rhythm key map and the partial reserve. The game's driver reads the
// markers in that order and stops at the first one missing, so a rhythm part
// right after the timbres is no part of such a file. Recognised by the size:
// the file holds exactly these parts.
bool is_sierra_patch_resource(byte_span file);

// The largest such resource: its header, 64 timbres and every optional part.
inline constexpr std::size_t largest_sierra_resource =
    2 + 491 + 1 + 64 * 246 + 2 + 384 + 2 + 256 + 9;

// The data sets the game's driver uploads from such a resource, in its
// order: the "before" text to the display, patches 1-48, the timbres, patches
// 49-96, the rhythm key map and the partial reserve when present, and the
// "after" text to the display. Each is a DT1 message for device 10 with its
// checksum. Every message has an origin at the file offset of the bytes it
// sends, its frame included. A file that is no such resource gives no
// messages and a damage at offset 0.
carried_messages sierra_patch_messages(byte_span file);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_SIERRA_PATCHES_H_
