// libFuzzer target over a game folder's reading: the input is cut into a
// resource map and one volume (its first two bytes give the map's length),
// named as the engine names them, and the folder is searched for its MT-32
// set-up: the map reader, the volume headers, the unpacking and the patch
// layouts on hostile bytes. Besides the sanitizers' checks: what is found
// is never larger than a resource can be, and the messages of its layout
// are mapped back to its bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "carriers/sci/game_folder.h"
#include "carriers/sci/volume_entry.h"
#include "carriers/sierra_patches.h"
#include "memory_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 2) return 0;
  const std::size_t map_size =
      std::min<std::size_t>(size - 2, data[0] | std::size_t{data[1]} << 8);
  const std::vector<std::uint8_t> map(data + 2, data + 2 + map_size);
  const std::vector<std::uint8_t> volume(data + 2 + map_size, data + size);
  // The same bytes as the map and volume of every generation's naming.
  velqora::testing::memory_files files({{"RESOURCE.MAP", map},
                                        {"RESOURCE.000", volume},
                                        {"RESOURCE.001", volume},
                                        {"RESMAP.000", map},
                                        {"RESSCI.000", volume}});
  const auto found = velqora::find_game_setup(files);
  if (const auto* setup = std::get_if<velqora::game_setup>(&found)) {
    if (setup->bytes.size() > velqora::largest_resource_32) std::abort();
    const auto carried = velqora::patch_data_messages(setup->bytes);
    // Every byte the layout sends stands for a byte of the patch.
    for (const velqora::stream_run& run : carried.runs()) {
      if (run.file_offset > setup->bytes.size()) std::abort();
    }
  }
  return 0;
}
