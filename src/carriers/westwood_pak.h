#ifndef VELQORA_CARRIERS_WESTWOOD_PAK_H_
#define VELQORA_CARRIERS_WESTWOOD_PAK_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "carriers/carried_messages.h"
#include "dump/timbre_name.h"

namespace velqora {

// A file inside a Westwood PAK archive (Kyrandia, Lands of Lore): its name
// as stored (DOS capitals) and where its bytes lie in the archive.
struct pak_member {
  std::string name;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// The members of an archive in index order, and whether its offsets are
// big-endian (the Amiga releases).
struct pak_index {
  std::vector<pak_member> members;
  bool big_endian = false;
};

// Bytes of the file's start that always hold a real archive's index: a
// Kyrandia archive's index takes a few KiB. A longer index is taken for
// damage, so that a reader never holds more than this to learn what a file
// holds.
inline constexpr std::size_t pak_index_limit = 64 * 1024;

// Bytes of the file's start that looks_like_pak needs.
inline constexpr std::size_t pak_head_size = 16;

// A cheap test of the file's first pak_head_size bytes (fewer in a shorter
// file) and its size: could this be a PAK archive? The first offset, read
// little-endian or else big-endian, lies within the file and past one entry
// at least, and the first name starts with printable ASCII without spaces,
// ending (if it ends within `head`) before the first member.
bool looks_like_pak(byte_span head, std::uint64_t file_size);

// Reads the index at the start of a PAK archive of `file_size` bytes from
// `head`, the file's first min(file_size, pak_index_limit) bytes, or at
// least its bytes up to the first member; bytes past the limit are not
// looked at.
//
// The index is a run of entries, each a 32-bit offset (from the start of the
// file) and a NUL-terminated name. It ends at a zero offset, at an offset
// equal to the file's size, at four bytes right before the first member
// whatever they hold (Kyrandia's four zero bytes), at an empty name, or where
// it reaches the first member (the first entry's offset). A member runs from
// its offset to the next entry's, the last one to the end of the file; an
// empty name's offset ends the member before it. Offsets are little-endian,
// unless the first one read so lies past the end of the file: then the
// archive is an Amiga one, with big-endian offsets. Members of no bytes are
// kept.
//
// ScummVM's own LINKLIST member (it starts with "SCVM" and lists names that
// ScummVM adds as links) holds no game data: it is left out, by its name,
// as its bytes may lie past `head`.
//
// Refused: a file too short for an entry, an offset past the end of the
// file, an offset smaller than the one before it, a name or entry running
// into the first member, an index that does not end within `head` (within
// pak_index_limit), and an index naming no member.
std::variant<pak_index, carrier_refusal> read_pak_index(
    byte_span head, std::uint64_t file_size);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_WESTWOOD_PAK_H_
