#ifndef VELQORA_DUMP_CUSTOM_TIMBRES_H_
#define VELQORA_DUMP_CUSTOM_TIMBRES_H_

#include <cstddef>

#include "dump/message_scan.h"
#include "dump/output_channels.h"
#include "dump/timbre_name.h"

namespace velqora {

// Slots of the MT-32's timbre memory.
inline constexpr std::size_t custom_timbre_count = 64;
// Bytes of one slot in timbre memory, and of the name at its start.
inline constexpr std::size_t timbre_slot_size = 256;
inline constexpr std::size_t timbre_name_field = 10;

struct custom_timbre_catalog {
  // A slot that no message filled holds the empty name.
  name_table<custom_timbre_count> names{};
  // Slots filled.
  std::size_t count = 0;
};

// The names of the timbres that the dump writes to timbre memory.
//
// When every timbre-memory message starts a slot (the shape of a device's
// bulk dump), the k-th message in file order fills slot k, whatever its
// address says, and messages past the 64th are not catalogued. Otherwise the
// dump writes timbres in pieces, and the messages are placed by address into
// a model of timbre memory, later writes over earlier ones, as the device
// does; a note says so on the diagnostics channel.
custom_timbre_catalog catalog_custom_timbres(byte_span dump,
                                             const dump_survey& survey,
                                             output_channels& out);

}  // namespace velqora

#endif  // VELQORA_DUMP_CUSTOM_TIMBRES_H_
