#ifndef VELQORA_DUMP_CUSTOM_TIMBRES_H_
#define VELQORA_DUMP_CUSTOM_TIMBRES_H_

#include <cstddef>

#include "dump/output_channels.h"
#include "dump/timbre_name.h"

namespace velqora {

// Slots of the MT-32's timbre memory.
inline constexpr std::size_t custom_timbre_count = 64;
// Length of the name field at the start of a timbre's parameters.
inline constexpr std::size_t timbre_name_field = 10;

struct custom_timbre_catalog {
  // A slot that no message filled holds the empty name.
  name_table<custom_timbre_count> names{};
  // Slots filled, from slot 0 on.
  std::size_t count = 0;
};

// The names of the timbres that the dump writes to timbre memory. The k-th
// timbre-memory message in file order fills slot k, whatever its address
// says: the dump is taken to hold one message per memory timbre, in order.
// Messages past the 64th are not catalogued.
custom_timbre_catalog catalog_custom_timbres(byte_span dump,
                                             output_channels& out);

}  // namespace velqora

#endif  // VELQORA_DUMP_CUSTOM_TIMBRES_H_
