#ifndef VELQORA_TOOLS_SCI_VOLUMES_H_
#define VELQORA_TOOLS_SCI_VOLUMES_H_

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "carriers/sci/unpack.h"
#include "dump_builder.h"

// The resource map and volume files of a Sierra SCI game folder, written in
// the forms of each generation of the engine.
namespace velqora::dump_builder {

// Map form, volume entry header and meaning of the method numbers go
// together per generation:
//   sci0, sci01    SCI0 map (vol<<26), SCI0 headers; 1 LZW, 2 Huffman
//   sci1_early     the same forms; 1 Huffman, 2 LZW1
//   sci1_middle    SCI0 map with vol<<28, SCI0 headers
//   kq5_fmtowns    7-byte map entries (type byte, vol<<28), SCI0 headers
//   sci1_late      directory map (vol<<28), 9-byte headers counting 4 more
//   sci11          directory map of 5-byte entries (offset / 2), 9-byte
//                  headers, resources at even offsets of RESOURCE.000
//   sci2           as sci1_late with 13-byte headers; 32 STACpack
//   sci21          RESMAP.nnn and RESSCI.nnn pairs, types without 0x80,
//                  plain offsets, 13-byte headers
enum class sci_generation {
  sci0,
  sci01,
  sci1_early,
  sci1_middle,
  kq5_fmtowns,
  sci1_late,
  sci11,
  sci2,
  sci21,
};

// "sci0", "sci01", "sci1-early", "sci1-middle", "kq5-fmtowns", "sci1-late",
// "sci11", "sci2", "sci21".
std::optional<sci_generation> generation_named(std::string_view name);

// "stored", "lzw", "huffman", "lzw1", "dcl", "stac".
std::optional<sci_compression> compression_named(std::string_view name);

// The method number a volume entry of `generation` writes for `method` on a
// resource of `type`; nothing when the generation cannot store a resource
// so. DCL is 19 on views, 20 on pictures and 18 on the rest, as Sierra's
// SCI1.1 games have it.
std::optional<std::uint16_t> method_number(sci_generation generation,
                                           sci_compression method,
                                           std::uint8_t type);

// The volume a game of `generation` starts with (RESOURCE.001 in SCI0 and
// SCI01, the pair RESMAP.001 / RESSCI.001 in SCI2.1, else RESOURCE.000), and
// the highest the map can name.
unsigned first_volume(sci_generation generation);
unsigned last_volume(sci_generation generation);

// One resource of a volume file.
struct sci_resource {
  std::uint8_t type = 0;  // 0 view ... 9 patch, without 0x80
  std::uint16_t number = 0;
  unsigned volume = 0;
  std::uint16_t method = 0;  // the number the header writes
  std::uint32_t unpacked_size = 0;
  bytes data;  // as the volume stores it
  // What the map says in place of where the resource is: for entries that
  // point elsewhere.
  std::optional<std::uint32_t> map_offset;
  std::optional<unsigned> map_volume;
  bool in_map = true;
};

// The map files and volume files that hold `resources`, named in upper case.
// Each volume holds its resources in the order given; the map lists them in
// that order too (by type first, for a directory map). On a fault (a number
// or size the generation's fields cannot hold), nothing, and `error` says
// why.
std::optional<std::map<std::string, bytes>> write_resource_files(
    sci_generation generation, std::span<const sci_resource> resources,
    std::string& error);

}  // namespace velqora::dump_builder

#endif  // VELQORA_TOOLS_SCI_VOLUMES_H_
