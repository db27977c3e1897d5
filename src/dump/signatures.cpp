/*
 * Tells whether a dump opens with the MT-32 header, and cuts fields out of a dump within its
 * bounds.
 */
#include "dump/signatures.h"

#include <algorithm>

namespace velqora {

bool is_mt32_dump(byte_span dump, output_channels& out) {
  const bool found = starts_with_dump_header(dump);
  if (found) {
    out.say("MT-32 sysex header found!\n");
  } else {
    out.print("Not a valid MT-32 SysEx file.\nAborting...\n");
    out.log(
        "MT-32 sysex header not found. Not a valid MT-32 SysEx file.\n"
        "Aborting...\n");
  }
  return found;
}

byte_span field_at(byte_span dump, std::size_t offset, std::size_t count) {
  // Keeps the subtraction below from wrapping round when the offset lies past the end.
  if (offset >= dump.size()) return {};
  return dump.subspan(offset, std::min(count, dump.size() - offset));
}

}  // namespace velqora
