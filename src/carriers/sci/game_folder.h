#ifndef VELQORA_CARRIERS_SCI_GAME_FOLDER_H_
#define VELQORA_CARRIERS_SCI_GAME_FOLDER_H_

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "carriers/carried_messages.h"
#include "carriers/sci/game_files.h"

namespace velqora {

// The MT-32 set-up a game's driver would send, as found in its folder.
struct game_setup {
  enum class kind {
    // Patch 1's data, past any resource header: a loose patch file's or a
    // volume's, unpacked.
    patch_data,
    // The whole of MT32.DRV, in the early games that have no patch 1.
    driver,
  };
  kind what = kind::patch_data;
  // Where it was found, for the console: "1.pat", "patch 1 in RESOURCE.001
  // (LZW)", "MT32.DRV".
  std::string where;
  // The file its bytes were read from, as the folder spells it.
  std::string file;
  // Where `bytes` start in that file, for a loose file (past its header);
  // 0 for unpacked data.
  std::size_t base = 0;
  std::vector<std::uint8_t> bytes;
};

// A folder with none of the files that hold a set-up.
struct no_game_setup {};

// Looks for the set-up in the order the engine does: a loose patch file
// (patch.001, then 1.pat or 001.pat, which win over it), then patch 1 in the
// resource map and its volume, unpacked, then MT32.DRV. Reads the map, the
// header and data of that one resource, and nothing else of the volumes.
// no_game_setup when the folder holds none of them; refused, with the
// reason, when the map, the volume or the packed data are damaged.
std::variant<game_setup, carrier_refusal, no_game_setup> find_game_setup(
    game_files& files);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_SCI_GAME_FOLDER_H_
