#ifndef VELQORA_DUMP_PRESET_TIMBRES_H_
#define VELQORA_DUMP_PRESET_TIMBRES_H_

#include <cstddef>

#include "dump/timbre_name.h"

namespace velqora {

inline constexpr std::size_t preset_timbre_count = 128;
// Timbres per group: group A is preset index 0 to 63, group B 64 to 127.
inline constexpr std::size_t timbres_per_group = 64;

// The names of the MT-32's 128 built-in timbres, by index.
const name_table<preset_timbre_count>& preset_timbres();

}  // namespace velqora

#endif  // VELQORA_DUMP_PRESET_TIMBRES_H_
