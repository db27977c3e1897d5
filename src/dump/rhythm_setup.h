#ifndef VELQORA_DUMP_RHYTHM_SETUP_H_
#define VELQORA_DUMP_RHYTHM_SETUP_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "dump/custom_timbres.h"
#include "dump/memory_window.h"
#include "dump/name_source.h"
#include "dump/timbre_name.h"

namespace velqora {

// The rhythm part's key map: keys 24 to 108, four bytes a key (timbre,
// output level, pan, reverb switch) from 03 01 10 on.
inline constexpr std::size_t first_rhythm_key = 24;
inline constexpr std::size_t rhythm_key_count = 85;
inline constexpr std::size_t rhythm_key_size = 4;
inline constexpr std::size_t rhythm_setup_offset = 1 * 128 + 0x10;

using rhythm_setup = memory_window<rhythm_setup_area, rhythm_setup_offset,
                                   rhythm_key_count * rhythm_key_size>;

// Timbres of the rhythm bank, R1 to R63: a key's timbre byte 64 to 126.
inline constexpr std::size_t rhythm_bank_count = 63;

// Their names, R1 "Acou BD" first; R31 to R63 are the sound effects of a
// CM-32L or LAPC-I.
const name_table<rhythm_bank_count>& rhythm_bank_timbres();

// The key map of an MT-32 at power-on, before the dump writes to it.
rhythm_setup power_on_rhythm_setup();

// A key's name and the timbre it plays.
struct named_key {
  timbre_name name;
  name_source source;
};

// One entry a key, from key 24 on. A key has no name when it plays nothing
// (timbre byte 127 or more) or a memory timbre whose name is blank.
using rhythm_key_names = std::array<std::optional<named_key>, rhythm_key_count>;

rhythm_key_names name_rhythm_keys(const rhythm_setup& setup,
                                  const custom_timbre_catalog& customs);

}  // namespace velqora

#endif  // VELQORA_DUMP_RHYTHM_SETUP_H_
