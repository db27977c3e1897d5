#ifndef VELQORA_CARRIERS_SCI_RESOURCE_MAP_H_
#define VELQORA_CARRIERS_SCI_RESOURCE_MAP_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "carriers/carried_messages.h"
#include "dump/timbre_name.h"

namespace velqora {

// The layouts of an SCI resource map, told apart by their bytes as the
// engine itself tells them apart.
enum class sci_map_format {
  sci0,          // 6-byte entries: type<<11|number, volume<<26|offset
  sci1_middle,   // the same entries with volume<<28|offset
  kq5_fm_towns,  // 7-byte entries: type|80, number, volume<<28|offset
  sci1_late,     // a directory of types, 6-byte entries (also SCI2.0)
  sci11,         // a directory of types, 5-byte entries, offsets halved
  sci21,         // a directory of types, 6-byte entries, one volume a map
};

std::string_view map_format_name(sci_map_format format);

// Where a map puts a resource.
struct resource_location {
  std::uint32_t volume = 0;
  std::uint32_t offset = 0;
};

struct map_reading {
  sci_map_format format = sci_map_format::sci0;
  std::optional<resource_location> found;
  // Up to ten views with the lowest numbers, for telling which compression
  // methods an SCI0-format map's game means (only for the 6-byte SCI0
  // layouts).
  std::vector<resource_location> views;
};

// Resource types as the maps number them.
inline constexpr std::uint8_t view_type = 0;
inline constexpr std::uint8_t patch_type = 9;

// Reads a resource map and finds resource `type`/`number` in it.
// `volume_exists` says whether the folder has the volume of a number: the
// SCI0 and SCI1-middle layouts differ only in where the volume bits are,
// and the engine takes the layout whose volumes are all there. A map in no
// known layout is refused.
std::variant<map_reading, carrier_refusal> read_resource_map(
    byte_span map, const std::function<bool(std::uint32_t)>& volume_exists,
    std::uint8_t type, std::uint16_t number);

// One resource a map lists, and where.
struct listed_resource {
  std::uint16_t number = 0;
  resource_location where;
};

struct map_listing {
  sci_map_format format = sci_map_format::sci0;
  // Each number once, in number order, where the engine finds it: the first
  // entry for it in the SCI0 layouts, the last in the later ones, as
  // read_resource_map finds it.
  std::vector<listed_resource> resources;
  // As map_reading's views.
  std::vector<resource_location> views;
};

// Reads a resource map as read_resource_map does and lists every resource
// of `type` in it.
std::variant<map_listing, carrier_refusal> list_resources(
    byte_span map, const std::function<bool(std::uint32_t)>& volume_exists,
    std::uint8_t type);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_SCI_RESOURCE_MAP_H_
