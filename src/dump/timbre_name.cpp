/*
 * Fills a zeroed slot from a dump's field, so the eleventh byte always terminates it.
 */
#include "dump/timbre_name.h"

namespace velqora {

timbre_name timbre_name::from_field(byte_span field) {
  timbre_name name;
  for (std::size_t i = 0; i < max_length && i < field.size(); ++i) {
    if (field[i] == 0) break;
    name.bytes[i] = printable_byte(field[i]);
  }
  return name;
}

}  // namespace velqora
