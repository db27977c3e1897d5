#ifndef VELQORA_CARRIERS_CARRIED_MESSAGES_H_
#define VELQORA_CARRIERS_CARRIED_MESSAGES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velqora {

// Where a run of the carried stream came from in the input file, so that
// notes about the stream can name offsets of the file the user has.
struct message_origin {
  std::size_t stream_offset = 0;
  std::size_t file_offset = 0;
};

// The first damage a carrier reader met, at a file offset, with the fault in
// plain words ("track 2 runs past the end of the file").
struct carrier_damage {
  std::size_t offset = 0;
  std::string fault;
};

// The system-exclusive messages a file carries, as the bytes a .syx file of
// the same set-up would hold: F0 ... F7 each, one after the other, in the
// order the device receives them.
struct carried_messages {
  std::vector<std::uint8_t> stream;
  // Ascending stream offsets. A run of stream bytes copied from one place of
  // the file starts with an origin, so every such byte maps to its own file
  // offset; bytes a reader makes up (a DT1 frame around stored data) map to
  // the file bytes they stand for.
  std::vector<message_origin> origins;
  // The first damage; everything before it was read.
  std::optional<carrier_damage> damage;

  // The file offset of a stream byte: the origin at or before it plus the
  // distance from there. Before the first origin, the stream offset itself.
  std::size_t file_offset(std::size_t stream_offset) const;
};

// A file the reader cannot take at all, with the reason in plain words, lower
// case and without a final period ("the header chunk is cut short").
struct carrier_refusal {
  std::string reason;
};

}  // namespace velqora

#endif  // VELQORA_CARRIERS_CARRIED_MESSAGES_H_
