/*
 * Builds case-blind name lookup and allocating partial reads on the virtual names() and read() of
 * a front end.
 */
#include "carriers/sci/game_files.h"

#include <cctype>

namespace velqora {

std::string game_files::find(std::string_view wanted) const {
  for (const std::string& name : names()) {
    if (name.size() != wanted.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      // Without the cast, a negative char would be undefined behaviour in tolower.
      same = std::tolower(static_cast<unsigned char>(name[i])) ==
             std::tolower(static_cast<unsigned char>(wanted[i]));
    }
    if (same) return name;
  }
  return {};
}

std::optional<std::vector<std::uint8_t>> game_files::read_part(
    std::string_view name, std::uint64_t offset, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  const auto got = read(name, offset, bytes);
  if (!got) return std::nullopt;
  // Drops the zeros a short read leaves, so callers can compare size() with `count`.
  bytes.resize(*got);
  return bytes;
}

}  // namespace velqora
