#ifndef VELQORA_CARRIERS_SCI_VOLUME_ENTRY_H_
#define VELQORA_CARRIERS_SCI_VOLUME_ENTRY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "carriers/carried_messages.h"
#include "carriers/sci/game_files.h"
#include "carriers/sci/resource_map.h"
#include "carriers/sci/unpack.h"

namespace velqora {

// A resource's header in a volume, and where its data lie.
struct volume_entry {
  std::uint64_t data_offset = 0;
  std::uint32_t packed_size = 0;
  std::uint32_t unpacked_size = 0;
  std::uint16_t method = 0;
};

// The most any resource of the 16-bit engines unpacks to, and a bound for the
// 32-bit ones, whose MT-32 patch is no larger.
inline constexpr std::uint32_t largest_resource_16 = 0x10000;
inline constexpr std::uint32_t largest_resource_32 = 0x100000;

// Reads the header at `offset` of `volume` that a map of `format` points at,
// in each of the header layouts that games with such a map use, and takes
// the one that names resource `type`/`number` with sizes and a method that
// fit: the header itself tells the layouts apart, so no other entry of the
// volume is read. Refused when none does, or when the data run past the end
// of the volume.
std::variant<volume_entry, carrier_refusal> read_volume_entry(
    game_files& files, const std::string& volume, std::uint64_t offset,
    sci_map_format format, std::uint8_t type, std::uint16_t number);

// A volume's file name: the stem and the number in three digits at least
// ("RESOURCE.001", "RESSCI.000").
std::string volume_name(std::string_view stem, std::uint32_t number);

// The SCI0-format maps leave the meaning of methods 1 and 2 to the game:
// the engine looks at the first compressed view among the lowest-numbered
// ones (`views`, as the map lists them, in volumes named after
// `volume_stem`), where 1 means the SCI0 meaning and anything else the later
// one. True, the SCI0 meaning, when no view tells.
bool views_mean_sci0(game_files& files,
                     const std::vector<resource_location>& views,
                     std::string_view volume_stem);

// What a method number means in a game whose map has `format`. In the
// SCI0-format maps, 1 and 2 mean LZW and Huffman in SCI0 and SCI01 games and
// Huffman and LZW1 in the SCI1 games that kept that map: `sci0_meaning`
// chooses. Nothing for a method no patch is stored with.
std::optional<sci_compression> method_meaning(sci_map_format format,
                                              std::uint16_t method,
                                              bool sci0_meaning);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_SCI_VOLUME_ENTRY_H_
