#include "dump/signatures.h"

#include <algorithm>
#include <cstring>

namespace velqora {

bool is_mt32_dump(byte_span dump, output_channels& out) {
  const bool found =
      dump.size() >= dump_header.size() &&
      std::equal(dump_header.begin(), dump_header.end(), dump.begin());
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

std::optional<std::size_t> find_area_message(byte_span dump, std::size_t from,
                                             const area_signature& signature) {
  if (dump.size() < signature.size()) return std::nullopt;
  const std::size_t last = dump.size() - signature.size();
  const std::uint8_t* const base = dump.data();
  // memchr finds candidate F0 bytes at memory speed; only those get the full
  // six-byte comparison.
  std::size_t p = from;
  while (p <= last) {
    const void* hit = std::memchr(base + p, signature[0], last - p + 1);
    if (hit == nullptr) return std::nullopt;
    p = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - base);
    if (std::memcmp(base + p, signature.data(), signature.size()) == 0) {
      return p;
    }
    ++p;
  }
  return std::nullopt;
}

byte_span field_at(byte_span dump, std::size_t offset, std::size_t count) {
  if (offset >= dump.size()) return {};
  return dump.subspan(offset, std::min(count, dump.size() - offset));
}

}  // namespace velqora
