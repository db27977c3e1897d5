#include "carriers/sci/resource_map.h"

#include <algorithm>
#include <map>

#include "carriers/byte_order.h"

namespace velqora {
namespace {

constexpr std::size_t max_views = 10;

bool all_ff(byte_span b) {
  return std::all_of(b.begin(), b.end(),
                     [](std::uint8_t x) { return x == 0xFF; });
}

std::vector<resource_location> lowest_views(
    std::vector<std::pair<std::uint32_t, resource_location>> views) {
  std::stable_sort(
      views.begin(), views.end(),
      [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<resource_location> out;
  for (std::size_t i = 0; i < views.size() && i < max_views; ++i) {
    out.push_back(views[i].second);
  }
  return out;
}

// Every entry of a map in the SCI0 family with its type and number, in map
// order, up to the end marker.
void for_each_sci0_entry(byte_span map, sci_map_format format,
                         const std::function<void(std::uint32_t, std::uint32_t,
                                                  resource_location)>& visit) {
  const std::size_t entry = format == sci_map_format::kq5_fm_towns ? 7 : 6;
  const int volume_shift = format == sci_map_format::sci0 ? 26 : 28;
  for (std::size_t at = 0; map.size() - at >= entry; at += entry) {
    if (all_ff(map.subspan(at, 3))) break;
    std::uint32_t place = 0;
    std::uint32_t entry_type = 0;
    std::uint32_t entry_number = 0;
    if (format == sci_map_format::kq5_fm_towns) {
      entry_type = map[at] & 0x7F;
      entry_number = u16_at(map, at + 1);
      place = u32_at(map, at + 3);
    } else {
      entry_type = u16_at(map, at) >> 11;
      entry_number = u16_at(map, at) & 0x7FF;
      place = u32_at(map, at + 2);
    }
    visit(entry_type, entry_number,
          {place >> volume_shift, place & ((1u << volume_shift) - 1)});
  }
}

// The SCI0 family: entries up to one whose first three bytes are FF. The
// first entry for a resource wins, as in the engine.
map_reading read_sci0_family(byte_span map, sci_map_format format,
                             std::uint8_t type, std::uint16_t number) {
  map_reading reading{format, std::nullopt, {}};
  std::vector<std::pair<std::uint32_t, resource_location>> views;
  for_each_sci0_entry(
      map, format,
      [&](std::uint32_t entry_type, std::uint32_t entry_number,
          resource_location where) {
        if (entry_type == type && entry_number == number && !reading.found) {
          reading.found = where;
        }
        if (entry_type == view_type) {
          views.emplace_back(entry_number, where);
        }
      });
  reading.views = lowest_views(std::move(views));
  return reading;
}

// Whether every entry of an SCI0-family map, read with the SCI0 layout's
// volume bits, names a volume the folder has.
bool sci0_volumes_present(byte_span map,
                          const std::function<bool(std::uint32_t)>& exists) {
  for (std::size_t at = 0; map.size() - at >= 6; at += 6) {
    if (all_ff(map.subspan(at, 3))) break;
    if (!exists((map[at + 5] & 0xFC) >> 2)) return false;
  }
  return true;
}

struct directory_item {
  std::uint8_t type = 0;
  std::size_t start = 0;
  std::size_t end = 0;
};

// The directory of a map of the later layouts: 3-byte items, the last of type
// FF with the map's size as its offset. Nothing when the bytes are no such
// directory.
std::optional<std::vector<directory_item>> directory_of(byte_span map) {
  std::vector<directory_item> items;
  for (std::size_t at = 0; map.size() - at >= 3; at += 3) {
    const std::uint8_t item_type = map[at];
    const std::size_t offset = u16_at(map, at + 1);
    if (!items.empty()) items.back().end = offset;
    if (item_type == 0xFF) {
      if (offset != map.size() || items.empty()) return std::nullopt;
      for (const directory_item& item : items) {
        if (item.start < at + 3 || item.end < item.start ||
            item.end > map.size()) {
          return std::nullopt;
        }
      }
      return items;
    }
    items.push_back({item_type, offset, offset});
  }
  return std::nullopt;
}

// The size of the entries: the first gap between two types' offsets that
// only one of the sizes divides decides.
std::size_t entry_size_of(const std::vector<directory_item>& items) {
  for (const directory_item& item : items) {
    const std::size_t gap = item.end - item.start;
    if (gap == 0) continue;
    const bool six = gap % 6 == 0;
    const bool five = gap % 5 == 0;
    if (six && !five) return 6;
    if (five && !six) return 5;
  }
  return 6;
}

// Where a directory map's entry at `at` puts its resource.
resource_location directory_location(byte_span map, sci_map_format format,
                                     std::size_t at) {
  resource_location where;
  switch (format) {
    case sci_map_format::sci11:
      where.offset = (u16_at(map, at + 2) |
                      static_cast<std::uint32_t>(map[at + 4]) << 16) *
                     2;
      break;
    case sci_map_format::sci21:
      where.offset = u32_at(map, at + 2);
      break;
    default:
      where.volume = u32_at(map, at + 2) >> 28;
      where.offset = u32_at(map, at + 2) & 0x0FFFFFFF;
  }
  return where;
}

map_reading read_directory_map(byte_span map,
                               const std::vector<directory_item>& items,
                               std::uint8_t type, std::uint16_t number) {
  const bool later =
      std::any_of(items.begin(), items.end(),
                  [](const directory_item& item) { return item.type < 0x80; });
  const std::size_t entry = later ? 6 : entry_size_of(items);
  map_reading reading{later        ? sci_map_format::sci21
                      : entry == 5 ? sci_map_format::sci11
                                   : sci_map_format::sci1_late,
                      std::nullopt,
                      {}};
  for (const directory_item& item : items) {
    if ((item.type & 0x7F) != type) continue;
    for (std::size_t at = item.start; item.end - at >= entry; at += entry) {
      if (u16_at(map, at) != number) continue;
      // A later entry for the same resource replaces an earlier one.
      reading.found = directory_location(map, reading.format, at);
    }
  }
  return reading;
}

}  // namespace

std::string_view map_format_name(sci_map_format format) {
  switch (format) {
    case sci_map_format::sci0:
      return "SCI0";
    case sci_map_format::sci1_middle:
      return "SCI1";
    case sci_map_format::kq5_fm_towns:
      return "KQ5 FM-Towns";
    case sci_map_format::sci1_late:
      return "SCI1";
    case sci_map_format::sci11:
      return "SCI1.1";
    case sci_map_format::sci21:
      break;
  }
  return "SCI2.1";
}

std::variant<map_reading, carrier_refusal> read_resource_map(
    byte_span map, const std::function<bool(std::uint32_t)>& volume_exists,
    std::uint8_t type, std::uint16_t number) {
  if (map.size() >= 4 && all_ff(map.last(4))) {
    const bool sci0_volumes = sci0_volumes_present(map, volume_exists);
    if (map.size() >= 7 && all_ff(map.last(7))) {
      // KQ5 FM-Towns ends with seven FF; so does an SCI0 map that a tool
      // padded, which reads as SCI0 when the KQ5 reading leads nowhere.
      map_reading towns =
          read_sci0_family(map, sci_map_format::kq5_fm_towns, type, number);
      if ((towns.found && volume_exists(towns.found->volume)) ||
          !sci0_volumes) {
        return towns;
      }
    }
    return read_sci0_family(
        map, sci0_volumes ? sci_map_format::sci0 : sci_map_format::sci1_middle,
        type, number);
  }
  if (const auto items = directory_of(map)) {
    return read_directory_map(map, *items, type, number);
  }
  return carrier_refusal{"its layout is none of the SCI resource maps"};
}

}  // namespace velqora

namespace velqora {

std::variant<map_listing, carrier_refusal> list_resources(
    byte_span map, const std::function<bool(std::uint32_t)>& volume_exists,
    std::uint8_t type) {
  auto read = read_resource_map(map, volume_exists, type, 0);
  if (auto* refusal = std::get_if<carrier_refusal>(&read)) return *refusal;
  const map_reading& reading = std::get<map_reading>(read);
  map_listing listing{reading.format, {}, reading.views};
  std::map<std::uint32_t, resource_location> found;
  switch (reading.format) {
    case sci_map_format::sci0:
    case sci_map_format::sci1_middle:
    case sci_map_format::kq5_fm_towns:
      for_each_sci0_entry(map, reading.format,
                          [&](std::uint32_t entry_type, std::uint32_t number,
                              resource_location where) {
                            if (entry_type == type)
                              found.emplace(number, where);
                          });
      break;
    default: {
      const std::size_t entry = reading.format == sci_map_format::sci11 ? 5 : 6;
      const auto items = directory_of(map);
      for (const directory_item& item : *items) {
        if ((item.type & 0x7F) != type) continue;
        for (std::size_t at = item.start; item.end - at >= entry; at += entry) {
          found[u16_at(map, at)] = directory_location(map, reading.format, at);
        }
      }
    }
  }
  for (const auto& [number, where] : found) {
    listing.resources.push_back({static_cast<std::uint16_t>(number), where});
  }
  return listing;
}

}  // namespace velqora
