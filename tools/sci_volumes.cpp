/*
 * Lays resources end to end in volume files, each behind a header in the form of its generation,
 * then writes the map that tells where each one starts. write_resource_files drives this: the
 * offset it takes just before a header goes in becomes the resource's map entry, and one of two
 * map writers, chosen by generation, turns the entries into bytes. Many choices compare
 * sci_generation values with < and >=, so the order of that enum is part of the logic. A fault
 * travels up as false or nullopt with the reason in error, and the files built so far are dropped.
 */
#include "sci_volumes.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>
#include <vector>

namespace velqora::dump_builder {
namespace {

// The number is padded to three digits, so volume 1 of RESOURCE becomes RESOURCE.001. snprintf
// would cut a name at 31 characters rather than overrun the array.
std::string numbered(std::string_view stem, unsigned number) {
  char name[32];
  std::snprintf(name, sizeof name, "%.*s.%03u", static_cast<int>(stem.size()),
                stem.data(), number);
  return name;
}

// Generations whose volume entries start with the SCI0 header: u16
// type<<11 | number, u16 packed + 4, u16 unpacked, u16 method.
bool has_sci0_headers(sci_generation g) {
  // This and has_directory_map split the generations at the same point: those with SCI0 headers
  // are exactly those with an entry list for a map, and entry_list_map depends on that.
  return g <= sci_generation::kq5_fmtowns;
}

bool has_directory_map(sci_generation g) {
  return g >= sci_generation::sci1_late;
}

std::string volume_name(sci_generation g, unsigned volume) {
  return numbered(g == sci_generation::sci21 ? "RESSCI" : "RESOURCE", volume);
}

bool fail(std::string why, std::string& error) {
  error = std::move(why);
  return false;
}

// All range checks come before the first byte is written, so a failure leaves `out` as it was. The
// header takes 8 bytes in the SCI0 form, 9 for sci1_late and sci11, and 13 from sci2 on.
bool write_header(sci_generation g, const sci_resource& r, bytes& out,
                  std::string& error) {
  const auto packed = static_cast<std::uint32_t>(r.data.size());
  // Every generation before SCI1.1 counts the method and unpacked size in
  // the packed size.
  const std::uint32_t counted = g < sci_generation::sci11 ? packed + 4 : packed;
  // It is the counted size that must fit: before SCI1.1 a resource can have at most 65531 packed
  // bytes, since 65532 + 4 is already 65536. From sci2 on the fields are 32 bits wide.
  if (g < sci_generation::sci2 &&
      (counted > 0xFFFF || r.unpacked_size > 0xFFFF)) {
    return fail("sizes " + std::to_string(packed) + " and " +
                    std::to_string(r.unpacked_size) +
                    " do not fit a 16-bit volume entry",
                error);
  }
  if (has_sci0_headers(g)) {
    // Five bits of type and eleven of number share one u16: type 9, number 1 becomes 9 << 11 | 1 =
    // 0x4801. A larger number would spill into the type.
    if (r.type > 31 || r.number > 0x7FF) {
      return fail("an SCI0 volume entry holds numbers below 2048", error);
    }
    append_little_endian(
        out, static_cast<std::uint32_t>(r.type) << 11 | r.number, 2);
  } else {
    const bool marked = g != sci_generation::sci21;
    out.push_back(static_cast<std::uint8_t>(r.type | (marked ? 0x80 : 0)));
    append_little_endian(out, r.number, 2);
  }
  if (g >= sci_generation::sci2) {
    append_little_endian(out, counted);
    append_little_endian(out, r.unpacked_size);
  } else {
    append_little_endian(out, counted, 2);
    append_little_endian(out, r.unpacked_size, 2);
  }
  append_little_endian(out, r.method, 2);
  return true;
}

// Where the map sends a reader for one resource.
struct map_entry {
  // Points into the caller's span and owns nothing, so an entry must not outlive the call that
  // made it.
  const sci_resource* resource = nullptr;
  unsigned volume = 0;
  std::uint32_t offset = 0;
};

// The u32 of a map entry that names volume and offset together.
bool packed_location(const map_entry& e, unsigned shift, std::uint32_t& out,
                     std::string& error) {
  // A shift of 26 leaves six bits for volumes 0 to 63 and offsets below 64 MiB; a shift of 28
  // leaves four bits for volumes 0 to 15 and offsets below 256 MiB. Volume 1 at offset 16 with a
  // shift of 26 gives 0x04000010.
  if (e.volume >= (1u << (32 - shift)) || e.offset >= (1u << shift)) {
    return fail("volume " + std::to_string(e.volume) + " offset " +
                    std::to_string(e.offset) + " do not fit the map",
                error);
  }
  out = static_cast<std::uint32_t>(e.volume) << shift | e.offset;
  return true;
}

// The SCI0 family's list of entries, ended by an entry of FF bytes.
std::optional<bytes> entry_list_map(sci_generation g,
                                    std::span<const map_entry> entries,
                                    std::string& error) {
  const bool kq5 = g == sci_generation::kq5_fmtowns;
  const unsigned shift = g >= sci_generation::sci1_middle ? 28 : 26;
  bytes out;
  for (const map_entry& e : entries) {
    std::uint32_t location = 0;
    if (!packed_location(e, shift, location, error)) return std::nullopt;
    if (kq5) {
      out.push_back(static_cast<std::uint8_t>(e.resource->type | 0x80));
      append_little_endian(out, e.resource->number, 2);
    } else {
      // No range check is needed here: write_header has already refused types above 31 and numbers
      // above 2047 for each generation that uses this map.
      append_little_endian(out,
                           static_cast<std::uint32_t>(e.resource->type) << 11 |
                               e.resource->number,
                           2);
    }
    append_little_endian(out, location);
  }
  out.insert(out.end(), kq5 ? 7 : 6, 0xFF);
  return out;
}

// A directory of types, each naming where its entries start, then the
// entries; the directory ends with type FF at the size of the map.
std::optional<bytes> directory_map(sci_generation g,
                                   std::span<const map_entry> entries,
                                   std::string& error) {
  // The set gives each type once and in rising order, whatever the order of the entries, and so
  // fixes the length of the directory before any of it is written.
  std::set<std::uint8_t> types;
  for (const map_entry& e : entries) types.insert(e.resource->type);
  const std::size_t entry_size = g == sci_generation::sci11 ? 5 : 6;
  bytes directory;
  bytes body;
  // Three bytes for each type and three for the end mark: with two types the entries start at 9.
  // The offsets in the directory count from the start of the map.
  const std::size_t body_start = 3 * (types.size() + 1);
  for (std::uint8_t type : types) {
    directory.push_back(static_cast<std::uint8_t>(
        type | (g == sci_generation::sci21 ? 0 : 0x80)));
    append_little_endian(
        directory, static_cast<std::uint32_t>(body_start + body.size()), 2);
    for (const map_entry& e : entries) {
      if (e.resource->type != type) continue;
      append_little_endian(body, e.resource->number, 2);
      std::uint32_t location = e.offset;
      if (g == sci_generation::sci11) {
        // Only a map_offset set by the caller can be odd, as write_resource_files pads SCI1.1
        // volumes to even sizes. The halved offset takes three bytes, lowest first: 0x20000
        // becomes 0x10000, written 00 00 01.
        if (e.offset % 2 != 0 || e.offset / 2 > 0xFFFFFF) {
          error = "an SCI1.1 map names even offsets below 32 MiB";
          return std::nullopt;
        }
        append_little_endian(body, e.offset / 2, 2);
        body.push_back(static_cast<std::uint8_t>(e.offset / 2 >> 16));
        continue;
      }
      // SCI2.1 keeps the plain offset, since the number of its map file already names the volume.
      // The others put the volume in the top four bits.
      if (g != sci_generation::sci21 &&
          !packed_location(e, 28, location, error)) {
        return std::nullopt;
      }
      append_little_endian(body, location);
    }
  }
  const std::size_t size = body_start + body.size();
  // No offset in the directory is larger than the whole size, so this one check covers them all;
  // it can wait until here because a map that fails is thrown away.
  if (size > 0xFFFF || body.size() % entry_size != 0) {
    error = "the map outgrows its 16-bit directory";
    return std::nullopt;
  }
  directory.push_back(0xFF);
  append_little_endian(directory, static_cast<std::uint32_t>(size), 2);
  append(directory, body);
  return directory;
}

}  // namespace

std::optional<sci_generation> generation_named(std::string_view name) {
  constexpr std::pair<std::string_view, sci_generation> names[] = {
      {"sci0", sci_generation::sci0},
      {"sci01", sci_generation::sci01},
      {"sci1-early", sci_generation::sci1_early},
      {"sci1-middle", sci_generation::sci1_middle},
      {"kq5-fmtowns", sci_generation::kq5_fmtowns},
      {"sci1-late", sci_generation::sci1_late},
      {"sci11", sci_generation::sci11},
      {"sci2", sci_generation::sci2},
      {"sci21", sci_generation::sci21},
  };
  for (const auto& [text, generation] : names) {
    if (text == name) return generation;
  }
  return std::nullopt;
}

std::optional<sci_compression> compression_named(std::string_view name) {
  constexpr std::pair<std::string_view, sci_compression> names[] = {
      {"stored", sci_compression::stored},
      {"lzw", sci_compression::lzw},
      {"huffman", sci_compression::huffman},
      {"lzw1", sci_compression::lzw1},
      {"dcl", sci_compression::dcl_implode},
      {"stac", sci_compression::stac_lzs},
  };
  for (const auto& [text, method] : names) {
    if (text == name) return method;
  }
  return std::nullopt;
}

std::optional<std::uint16_t> method_number(sci_generation generation,
                                           sci_compression method,
                                           std::uint8_t type) {
  using enum sci_compression;
  if (method == stored) return 0;
  if (generation >= sci_generation::sci2) {
    if (method == stac_lzs) return 32;
    return std::nullopt;
  }
  // Each block returns for its own generations, so the tests below it see only sci1_early to
  // sci11. There 1 and 2 mean other methods than in SCI0, and SCI1.1 takes DCL beside them.
  if (generation <= sci_generation::sci01) {
    if (method == lzw) return 1;
    if (method == huffman) return 2;
    return std::nullopt;
  }
  if (method == huffman) return 1;
  if (method == lzw1) return 2;
  if (method == dcl_implode && generation == sci_generation::sci11) {
    return type == 0 ? 19 : type == 1 ? 20 : 18;
  }
  return std::nullopt;
}

unsigned first_volume(sci_generation generation) {
  return generation <= sci_generation::sci01 ||
                 generation == sci_generation::sci21
             ? 1
             : 0;
}

// 63 and 15 are the most that six and four bits hold, in step with the shifts the map writers use.
// An SCI1.1 map entry has no room for a volume, which leaves volume 0 alone.
unsigned last_volume(sci_generation generation) {
  switch (generation) {
    case sci_generation::sci0:
    case sci_generation::sci01:
    case sci_generation::sci1_early:
      return 63;
    case sci_generation::sci11:
      return 0;
    case sci_generation::sci21:
      return 99;
    default:
      return 15;
  }
}

std::optional<std::map<std::string, bytes>> write_resource_files(
    sci_generation generation, std::span<const sci_resource> resources,
    std::string& error) {
  std::map<unsigned, bytes> volumes;
  std::map<unsigned, std::vector<map_entry>> maps;  // by map file number
  for (const sci_resource& r : resources) {
    // map_volume is checked too, as it can replace the real volume in the map entry.
    if (r.volume > last_volume(generation) ||
        r.map_volume.value_or(0) > last_volume(generation)) {
      error = "this generation's map names volumes up to " +
              std::to_string(last_volume(generation));
      return std::nullopt;
    }
    bytes& volume = volumes[r.volume];
    // Taken before the header goes in, so that the map points at the header and not at the data
    // behind it.
    const auto offset = static_cast<std::uint32_t>(volume.size());
    if (!write_header(generation, r, volume, error)) return std::nullopt;
    append(volume, r.data);
    // SCI1.1 maps count in words: every entry starts at an even offset.
    if (generation == sci_generation::sci11 && volume.size() % 2 != 0) {
      volume.push_back(0);
    }
    // A resource kept out of the map still takes its room in the volume and moves the offsets of
    // those after it.
    if (!r.in_map) continue;
    const map_entry entry = {&r, r.map_volume.value_or(r.volume),
                             r.map_offset.value_or(offset)};
    // An SCI2.1 map lists the resources of the volume of its own number.
    maps[generation == sci_generation::sci21 ? entry.volume : 0].push_back(
        entry);
  }
  // A game always has a volume, if an empty one.
  if (volumes.empty()) volumes[first_volume(generation)];
  std::map<std::string, bytes> files;
  for (auto& [number, content] : volumes) {
    files[volume_name(generation, number)] = std::move(content);
  }
  // With nothing to list, a map that holds only its end mark is still written. The key matters for
  // SCI2.1 alone, where it gives RESMAP.001.
  if (maps.empty()) maps[first_volume(generation)];
  for (const auto& [number, entries] : maps) {
    auto map = has_directory_map(generation)
                   ? directory_map(generation, entries, error)
                   : entry_list_map(generation, entries, error);
    if (!map) return std::nullopt;
    // Outside SCI2.1 all entries went under one key, so RESOURCE.MAP is written once and nothing
    // overwrites it.
    files[generation == sci_generation::sci21 ? numbered("RESMAP", number)
                                              : "RESOURCE.MAP"] =
        std::move(*map);
  }
  return files;
}

}  // namespace velqora::dump_builder
