#ifndef VELQORA_CARRIERS_SCI_GAME_FILES_H_
#define VELQORA_CARRIERS_SCI_GAME_FILES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velqora {

// A game's folder as the readers see it: the names of its files and reads of
// parts of them. The front ends provide it (the command line over the file
// system, the page over the files it was given), so that the core reads
// only the bytes it needs and never opens a file itself.
class game_files {
 public:
  // The names of the folder's files, as they are spelled, and of its
  // sub-folders' files, two levels deep, as their path from the folder with
  // "/" between the names ("SOUND/INTRO.XMI").
  virtual const std::vector<std::string>& names() const = 0;
  // The size of the file `name` (one of names()), or nothing when it cannot
  // be read.
  virtual std::optional<std::uint64_t> size(std::string_view name) = 0;
  // Fills `into` from `offset` of the file `name`: how many bytes were read,
  // fewer only at the end of the file; nothing when the read failed.
  virtual std::optional<std::size_t> read(std::string_view name,
                                          std::uint64_t offset,
                                          std::span<std::uint8_t> into) = 0;

  // The file of the folder whose name is `wanted` in any case, as names()
  // spells it; empty when there is none. DOS games ship in capitals, copies
  // from other systems in lower case. A sub-folder's file is found only by
  // its path.
  std::string find(std::string_view wanted) const;

  // The bytes of `name` from `offset`, at most `count`: fewer at the end of
  // the file, nothing when the read failed.
  std::optional<std::vector<std::uint8_t>> read_part(std::string_view name,
                                                     std::uint64_t offset,
                                                     std::size_t count);

 protected:
  ~game_files() = default;
};

}  // namespace velqora

#endif  // VELQORA_CARRIERS_SCI_GAME_FILES_H_
