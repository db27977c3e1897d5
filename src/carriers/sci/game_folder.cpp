#include "carriers/sci/game_folder.h"

#include <optional>

#include "carriers/byte_order.h"
#include "carriers/sci/resource_map.h"
#include "carriers/sci/unpack.h"
#include "carriers/sci/volume_entry.h"
#include "carriers/sierra_patches.h"

namespace velqora {
namespace {

constexpr std::uint16_t patch_number = 1;
// Maps are small: a few thousand entries at most.
constexpr std::size_t largest_map = 1 << 20;
// MT32.DRV is a few kilobytes of code and data.
constexpr std::size_t largest_driver = 64 * 1024;

// A loose patch file the engine takes: at least three bytes, not a WAVE
// file, a type byte of 9 (top bit aside), and data past its header.
std::optional<game_setup> loose_patch(game_files& files,
                                      const std::string& name) {
  if (name.empty()) return std::nullopt;
  const auto size = files.size(name);
  if (!size || *size < 3 || *size > largest_sierra_resource)
    return std::nullopt;
  const auto bytes = files.read_part(name, 0, static_cast<std::size_t>(*size));
  if (!bytes || bytes->size() != *size) return std::nullopt;
  const std::vector<std::uint8_t>& b = *bytes;
  if ((b[0] & 0x7F) != 0x09 || (b[0] == 'R' && b[1] == 'I')) {
    return std::nullopt;
  }
  const std::size_t start = 2 + std::size_t{b[1]};
  if (start >= b.size()) return std::nullopt;
  return game_setup{game_setup::kind::patch_data, name, name, start,
                    std::vector<std::uint8_t>(b.begin() + start, b.end())};
}

// How well the patch unpacked as `bytes` fits a layout the driver reads.
enum class patch_fit {
  none,
  // The driver reads it, passing over bytes after its last part.
  passing_over,
  exact,
};

patch_fit fit_of(const std::vector<std::uint8_t>& bytes) {
  const patch_data_reading reading = read_patch_data(bytes);
  if (reading.carried.damage) return patch_fit::none;
  return reading.passed_over == 0 ? patch_fit::exact : patch_fit::passing_over;
}

using found_setup = std::variant<game_setup, carrier_refusal>;

// Patch 1 as the map `map_name` and its volumes hold it; nothing when the map
// has no patch 1.
std::optional<found_setup> from_volumes(game_files& files,
                                        const std::string& map_name,
                                        const std::string& volume_stem,
                                        std::uint32_t map_volume) {
  const auto map_size = files.size(map_name);
  if (!map_size || *map_size > largest_map) {
    return carrier_refusal{map_name + " cannot be read as a resource map"};
  }
  const auto map_bytes =
      files.read_part(map_name, 0, static_cast<std::size_t>(*map_size));
  if (!map_bytes) return carrier_refusal{map_name + " cannot be read"};
  const auto volume_exists = [&](std::uint32_t volume) {
    return !files.find(volume_name(volume_stem, volume)).empty();
  };
  auto read =
      read_resource_map(*map_bytes, volume_exists, patch_type, patch_number);
  if (auto* refusal = std::get_if<carrier_refusal>(&read)) {
    return carrier_refusal{map_name + ": " + refusal->reason};
  }
  const map_reading& map = std::get<map_reading>(read);
  if (!map.found) return std::nullopt;
  const std::uint32_t volume_number =
      map.format == sci_map_format::sci21 ? map_volume : map.found->volume;
  const std::string volume =
      files.find(volume_name(volume_stem, volume_number));
  if (volume.empty()) {
    return carrier_refusal{map_name + " puts patch 1 in " +
                           volume_name(volume_stem, volume_number) +
                           ", which the folder does not have"};
  }
  auto entry_read = read_volume_entry(files, volume, map.found->offset,
                                      map.format, patch_type, patch_number);
  if (auto* refusal = std::get_if<carrier_refusal>(&entry_read)) {
    return carrier_refusal{"patch 1: " + refusal->reason};
  }
  const volume_entry& entry = std::get<volume_entry>(entry_read);
  const auto packed =
      files.read_part(volume, entry.data_offset, entry.packed_size);
  if (!packed || packed->size() != entry.packed_size) {
    return carrier_refusal{volume + " cannot be read"};
  }

  // Methods 1 and 2 of an SCI0-format map: the views' meaning first, the
  // other when that does not give a patch the driver reads. A meaning whose
  // patch fits a layout exactly wins over one whose patch has bytes to pass
  // over: data unpacked the wrong way rarely fit exactly.
  const bool first_meaning = map.format == sci_map_format::sci0 &&
                             views_mean_sci0(files, map.views, volume_stem);
  std::string fault = "patch 1 in " + volume + " is stored with method " +
                      std::to_string(entry.method) +
                      ", which no MT-32 patch uses";
  std::optional<game_setup> passing_over;
  for (const bool meaning : {first_meaning, !first_meaning}) {
    const auto method = method_meaning(map.format, entry.method, meaning);
    if (!method) continue;
    auto unpacked = sci_unpack(*method, *packed, entry.unpacked_size);
    if (auto* refusal = std::get_if<carrier_refusal>(&unpacked)) {
      fault =
          "patch 1 in " + volume + " cannot be unpacked: " + refusal->reason;
    } else {
      std::string where = "patch 1 in " + volume;
      if (*method != sci_compression::stored) {
        where += " (" + std::string(compression_name(*method)) + ")";
      }
      game_setup setup{
          game_setup::kind::patch_data, std::move(where), volume, 0,
          std::move(std::get<std::vector<std::uint8_t>>(unpacked))};
      // Other maps' method numbers have one meaning: whatever the patch
      // holds, it is the game's.
      if (map.format != sci_map_format::sci0) return setup;
      const patch_fit fit = fit_of(setup.bytes);
      if (fit == patch_fit::exact) return setup;
      if (fit == patch_fit::passing_over && !passing_over) {
        passing_over = std::move(setup);
      }
    }
    if (map.format != sci_map_format::sci0) break;
  }
  if (passing_over) return std::move(*passing_over);
  return carrier_refusal{fault};
}

// The maps of the games that pair each map with one volume (RESMAP.0nn and
// RESSCI.0nn), in order.
std::vector<std::pair<std::string, std::uint32_t>> paired_maps(
    game_files& files) {
  std::vector<std::pair<std::string, std::uint32_t>> maps;
  for (std::uint32_t n = 0; n < 100; ++n) {
    const std::string map = files.find(volume_name("RESMAP", n));
    if (!map.empty()) maps.emplace_back(map, n);
  }
  return maps;
}

}  // namespace

std::variant<game_setup, carrier_refusal, no_game_setup> find_game_setup(
    game_files& files) {
  // Loose files replace what the volumes hold; of the two namings the later
  // one is read last by the engine, and so wins.
  for (const char* name : {"1.pat", "001.pat", "patch.001"}) {
    if (auto setup = loose_patch(files, files.find(name))) return *setup;
  }

  std::vector<std::pair<std::string, std::uint32_t>> maps;
  if (const std::string map = files.find("RESOURCE.MAP"); !map.empty()) {
    maps.emplace_back(map, 0);
  }
  for (auto& paired : paired_maps(files)) maps.push_back(std::move(paired));
  for (const auto& [map, number] : maps) {
    const bool paired = map != files.find("RESOURCE.MAP");
    auto found =
        from_volumes(files, map, paired ? "RESSCI" : "RESOURCE", number);
    if (auto* setup = found ? std::get_if<game_setup>(&*found) : nullptr) {
      return std::move(*setup);
    }
    if (found) return std::get<carrier_refusal>(std::move(*found));
  }

  const std::string driver = files.find("MT32.DRV");
  if (!driver.empty()) {
    const auto size = files.size(driver);
    if (size && *size <= largest_driver) {
      auto bytes = files.read_part(driver, 0, static_cast<std::size_t>(*size));
      if (bytes) {
        return game_setup{game_setup::kind::driver, driver, driver, 0,
                          std::move(*bytes)};
      }
    }
    return carrier_refusal{driver + " cannot be read"};
  }
  return no_game_setup{};
}

}  // namespace velqora
