/*
 * Gathers the folder's sounds into one table keyed by number, then reads and sends them one at a
 * time. Map entries go in first and loose files overwrite them, so the keys keep a number from
 * being sent twice and give the sending order. An entry from a map holds an index into the vector
 * of read maps, which must therefore keep its order until the last sound is read. A sound that
 * fails to read becomes a damaged song and the loop goes on to the next.
 */
#include "carriers/sci/game_sounds.h"

#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "carriers/byte_order.h"
#include "carriers/sci/resource_map.h"
#include "carriers/sci/sound_resource.h"
#include "carriers/sci/unpack.h"
#include "carriers/sci/volume_entry.h"

namespace velqora {
namespace {

constexpr std::uint8_t sound_type = 4;
// A map over 1 MiB counts as unreadable, before any of it is loaded.
constexpr std::size_t largest_map = 1 << 20;
// A loose sound file holds one resource of the 16-bit engines, or of the
// 32-bit ones, and its header.
constexpr std::size_t largest_sound_file = largest_resource_32 + 257;

// Where one sound lies: a loose file, or an entry of a map.
struct sound_place {
  // Empty for a sound in a volume; this decides which reader the sound gets, and `map` and `where`
  // count only then.
  std::string loose_file;
  std::size_t map = 0;  // into the maps read
  resource_location where;
};

struct read_map {
  std::string volume_stem;
  // Used for SCI2.1-format maps only; in the other formats the entry names its own volume.
  std::uint32_t paired_volume = 0;
  map_listing listing;
  // The meaning of methods 1 and 2 to try first. It is worked out from the views for SCI0-format
  // maps and stays true for the rest.
  bool sci0_meaning = true;
};

// Gives nothing for a map that is too large, unreadable or refused; the caller then skips its
// sounds but still counts the map as present.
std::optional<read_map> read_one_map(game_files& files,
                                     const std::string& map_name,
                                     const char* volume_stem,
                                     std::uint32_t paired_volume) {
  const auto size = files.size(map_name);
  if (!size || *size > largest_map) return std::nullopt;
  const auto bytes =
      files.read_part(map_name, 0, static_cast<std::size_t>(*size));
  if (!bytes) return std::nullopt;
  const auto exists = [&](std::uint32_t volume) {
    return !files.find(volume_name(volume_stem, volume)).empty();
  };
  auto listed = list_resources(*bytes, exists, sound_type);
  auto* listing = std::get_if<map_listing>(&listed);
  if (!listing) return std::nullopt;
  read_map map{volume_stem, paired_volume, std::move(*listing), true};
  if (map.listing.format == sci_map_format::sci0) {
    map.sci0_meaning =
        views_mean_sci0(files, map.listing.views, map.volume_stem);
  }
  return map;
}

song_entry damaged(std::string reason) {
  song_entry entry;
  entry.what = song_entry::outcome::damaged;
  entry.reason = std::move(reason);
  return entry;
}

// One sound of a volume, unpacked and read; `source` is set to where it
// lies.
song_entry volume_sound(game_files& files, const read_map& map,
                        std::uint16_t number, const resource_location& where,
                        const song_context& context, std::string& source) {
  const std::uint32_t volume_number =
      map.listing.format == sci_map_format::sci21 ? map.paired_volume
                                                  : where.volume;
  const std::string wanted = volume_name(map.volume_stem, volume_number);
  const std::string volume = files.find(wanted);
  // Set before the first failure can return, so a damaged song also says where it lies. A missing
  // volume appears under the name that was looked for.
  source = "sound " + std::to_string(number) + " in " +
           (volume.empty() ? wanted : volume);
  if (volume.empty()) {
    return damaged("the map puts it in " + wanted +
                   ", which the folder does not have");
  }
  auto entry_read = read_volume_entry(files, volume, where.offset,
                                      map.listing.format, sound_type, number);
  if (auto* refusal = std::get_if<carrier_refusal>(&entry_read)) {
    return damaged(refusal->reason);
  }
  const volume_entry& entry = std::get<volume_entry>(entry_read);
  const auto packed =
      files.read_part(volume, entry.data_offset, entry.packed_size);
  // A read gives fewer bytes at the end of the file, so an entry whose data run past the volume's
  // end stops here, before unpacking.
  if (!packed || packed->size() != entry.packed_size) {
    return damaged(volume + " cannot be read");
  }
  // Methods 1 and 2 of an SCI0-format map: the views' meaning, then the
  // other when the data do not unpack so.
  const bool sci0_map = map.listing.format == sci_map_format::sci0;
  // This text stands only if no meaning yields a method; a failed unpacking replaces it, and a
  // second failure replaces the first.
  std::string fault = "it is stored with method " +
                      std::to_string(entry.method) +
                      ", which no sound resource uses";
  for (const bool meaning : {map.sci0_meaning, !map.sci0_meaning}) {
    const auto method =
        method_meaning(map.listing.format, entry.method, meaning);
    if (method) {
      auto unpacked = sci_unpack(*method, *packed, entry.unpacked_size);
      if (auto* data = std::get_if<std::vector<std::uint8_t>>(&unpacked)) {
        if (*method != sci_compression::stored) {
          source += " (" + std::string(compression_name(*method)) + ")";
        }
        // The first meaning that unpacks is final: whatever read_sound_resource makes of the data,
        // the other is not tried.
        return read_sound_resource(*data, context);
      }
      fault = "it cannot be unpacked: " +
              std::get<carrier_refusal>(unpacked).reason;
    }
    if (!sci0_map) break;
  }
  return damaged(fault);
}

song_entry loose_sound(game_files& files, const std::string& name,
                       const song_context& context) {
  const auto size = files.size(name);
  // The limit is checked before the read, as the whole file is loaded into memory.
  if (!size || *size > largest_sound_file) {
    return damaged(name + " cannot be read");
  }
  const auto bytes = files.read_part(name, 0, static_cast<std::size_t>(*size));
  if (!bytes || bytes->size() != *size) {
    return damaged(name + " cannot be read");
  }
  return read_sound_resource(sound_file_data(*bytes), context);
}

// Pads to three digits and lets longer numbers grow: 7 gives "sound 007", 1234 gives "sound 1234".
std::string sound_name(unsigned number) {
  char name[32];
  std::snprintf(name, sizeof name, "sound %03u", number);
  return name;
}

}  // namespace

bool read_game_sounds(game_files& files, const song_context& context,
                      song_sink& sink) {
  std::vector<read_map> maps;
  bool has_map = false;
  if (const std::string map = files.find("RESOURCE.MAP"); !map.empty()) {
    // Set as soon as the file exists, even if it cannot be read, so such a folder still makes the
    // function return true.
    has_map = true;
    if (auto read = read_one_map(files, map, "RESOURCE", 0)) {
      maps.push_back(std::move(*read));
    }
  }
  for (std::uint32_t n = 0; n < 100; ++n) {
    const std::string map = files.find(volume_name("RESMAP", n));
    if (map.empty()) continue;
    has_map = true;
    if (auto read = read_one_map(files, map, "RESSCI", n)) {
      maps.push_back(std::move(*read));
    }
  }

  std::map<unsigned, sound_place> places;
  for (std::size_t m = 0; m < maps.size(); ++m) {
    for (const listed_resource& listed : maps[m].listing.resources) {
      // emplace keeps an existing entry, so a number listed twice stays with the earlier map:
      // RESOURCE.MAP before the paired maps, and those from 0 up.
      places.emplace(listed.number, sound_place{{}, m, listed.where});
    }
  }
  bool has_loose = false;
  // A name alone, with any sound header, tells which files to look into.
  constexpr std::array<std::uint8_t, 2> any_header = {0x84, 0x00};
  for (const std::string& name : files.names()) {
    if (name.find('/') != std::string::npos ||
        !sound_file_number(name, any_header)) {
      continue;
    }
    const auto head = files.read_part(name, 0, 2);
    if (!head) continue;
    const auto size = files.size(name);
    // The number alone needs only the name and the header's two bytes;
    // the whole header must fit in the file.
    if (!size || head->size() < 2 || 2 + std::size_t{(*head)[1]} > *size) {
      continue;
    }
    std::vector<std::uint8_t> header = *head;
    // Only the first two bytes come from the file; resize fills the others with zeros to give the
    // header its full length.
    header.resize(2 + std::size_t{(*head)[1]});
    const auto number = sound_file_number(name, header);
    if (!number) continue;
    has_loose = true;
    // Assignment, unlike emplace above, replaces a volume's entry; of two loose files with one
    // number, the later in names() stays.
    places[*number] = sound_place{name, 0, {}};
  }
  if (!has_map && !has_loose) return false;

  for (const auto& [number, place] : places) {
    std::string source;
    song_entry entry;
    if (!place.loose_file.empty()) {
      source = place.loose_file;
      entry = loose_sound(files, place.loose_file, context);
    } else {
      entry = volume_sound(files, maps[place.map],
                           static_cast<std::uint16_t>(number), place.where,
                           context, source);
    }
    // Name and source are set after the read because both readers return a whole new entry.
    entry.name = sound_name(number);
    entry.source = std::move(source);
    sink.take(std::move(entry));
  }
  return true;
}

}  // namespace velqora
