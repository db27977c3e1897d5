/*
 * Reads a resource's header from the offset a map gives and turns its method number into a way of
 * unpacking. read_volume_entry tries the layouts that the map's format allows, takes the first
 * that entry_in accepts, and only then holds the sizes against the limits and the volume's end.
 * The entry keeps the method as a raw number, because method_meaning needs the format and, for
 * SCI0-format maps, a flag such as views_mean_sci0 gives.
 */
#include "carriers/sci/volume_entry.h"

#include <array>
#include <cstdio>

#include "carriers/byte_order.h"

namespace velqora {
namespace {

// sci1 and sci11 share one 9-byte shape and differ in what the packed size counts; sci2 has 32-bit
// sizes.
enum class header_layout { sci0, sci1, sci11, sci2 };

// The header layouts of the games whose maps have `format`: SCI2.0 kept the
// SCI1 map with headers of its own.
std::vector<header_layout> layouts_for(sci_map_format format) {
  switch (format) {
    case sci_map_format::sci0:
    case sci_map_format::sci1_middle:
    case sci_map_format::kq5_fm_towns:
      return {header_layout::sci0};
    case sci_map_format::sci1_late:
      // A SCI2 header seldom passes as SCI1: with packed size 0x1000 and unpacked size 0x2000, the
      // SCI1 reading finds 0x2000 where the method belongs, above its limit of 20, so the second
      // layout gets its turn.
      return {header_layout::sci1, header_layout::sci2};
    case sci_map_format::sci11:
      return {header_layout::sci11};
    case sci_map_format::sci21:
      break;
  }
  return {header_layout::sci2};
}

// The entry that `header` (the bytes at the map's offset) holds in `layout`,
// when it names the resource and its sizes and method fit the layout.
std::optional<volume_entry> entry_in(header_layout layout,
                                     const std::vector<std::uint8_t>& header,
                                     std::uint64_t offset, std::uint8_t type,
                                     std::uint16_t number) {
  volume_entry entry;
  std::size_t header_size = 0;
  std::uint32_t stated = 0;  // the packed size as the header gives it
  if (layout == header_layout::sci0) {
    header_size = 8;
    // The length is tested first, so no field is read from a header cut short. Type and number
    // share one word, the number in the low 11 bits: type 9, number 1 is 0x4801.
    if (header.size() < header_size ||
        u16_at(header, 0) !=
            (static_cast<std::uint32_t>(type) << 11 | number)) {
      return std::nullopt;
    }
    stated = u16_at(header, 2);
    entry.unpacked_size = u16_at(header, 4);
    entry.method = static_cast<std::uint16_t>(u16_at(header, 6));
  } else {
    header_size = layout == header_layout::sci2 ? 13 : 9;
    // The type's top bit is ignored: 0x89 and 0x09 both match type 9.
    if (header.size() < header_size || (header[0] & 0x7F) != type ||
        u16_at(header, 1) != number) {
      return std::nullopt;
    }
    if (layout == header_layout::sci2) {
      stated = u32_at(header, 3);
      entry.unpacked_size = u32_at(header, 7);
      entry.method = static_cast<std::uint16_t>(u16_at(header, 11));
    } else {
      stated = u16_at(header, 3);
      entry.unpacked_size = u16_at(header, 5);
      entry.method = static_cast<std::uint16_t>(u16_at(header, 7));
    }
  }
  // SCI0 and SCI1 count the sizes' four bytes in the packed size.
  const bool counts_sizes =
      layout == header_layout::sci0 || layout == header_layout::sci1;
  // Without this, a stated size of 3 would wrap round to 4294967295 in the subtraction below.
  if (counts_sizes && stated < 4) return std::nullopt;
  entry.packed_size = counts_sizes ? stated - 4 : stated;
  entry.data_offset = offset + header_size;
  const std::uint16_t largest_method = layout == header_layout::sci0   ? 4
                                       : layout == header_layout::sci2 ? 32
                                                                       : 20;
  if (entry.method > largest_method) return std::nullopt;
  if (layout == header_layout::sci2 && entry.method != 0 &&
      entry.method != 32) {
    return std::nullopt;
  }
  // Stored data are not packed, so both sizes must agree: in SCI1 a stated 104 goes with 100
  // unpacked bytes.
  if (entry.method == 0 && entry.packed_size != entry.unpacked_size) {
    return std::nullopt;
  }
  return entry;
}

}  // namespace

std::variant<volume_entry, carrier_refusal> read_volume_entry(
    game_files& files, const std::string& volume, std::uint64_t offset,
    sci_map_format format, std::uint8_t type, std::uint16_t number) {
  const auto size = files.size(volume);
  if (!size) return carrier_refusal{volume + " cannot be read"};
  if (offset >= *size) {
    return carrier_refusal{"the map points past the end of " + volume};
  }
  // 13 bytes cover the longest header, so one read serves every layout; entry_in checks the length
  // each one needs.
  const auto header = files.read_part(volume, offset, 13);
  if (!header) return carrier_refusal{volume + " cannot be read"};
  for (const header_layout layout : layouts_for(format)) {
    const auto entry = entry_in(layout, *header, offset, type, number);
    if (!entry) continue;
    const std::uint32_t largest = layout == header_layout::sci2
                                      ? largest_resource_32
                                      : largest_resource_16;
    // Once a layout fits, a bad size refuses the resource instead of trying the next layout.
    if (entry->unpacked_size > largest || entry->packed_size > largest) {
      return carrier_refusal{"its header in " + volume +
                             " declares more bytes than any resource holds"};
    }
    // The sum is made in 64 bits, so it cannot wrap at 4 GB. Data that end exactly at the volume's
    // end pass.
    if (entry->data_offset + entry->packed_size > *size) {
      return carrier_refusal{"its data run past the end of " + volume};
    }
    return *entry;
  }
  return carrier_refusal{"the map points at no header of it in " + volume};
}

std::optional<sci_compression> method_meaning(sci_map_format format,
                                              std::uint16_t method,
                                              bool sci0_meaning) {
  if (method == 0) return sci_compression::stored;
  const bool sci0_map = format == sci_map_format::sci0;
  switch (method) {
    case 1:
      return sci0_map && sci0_meaning ? sci_compression::lzw
                                      : sci_compression::huffman;
    case 2:
      return sci0_map && sci0_meaning ? sci_compression::huffman
                                      : sci_compression::lzw1;
    case 3:
    case 4:
      // LZW1 with views' and pictures' reordering, which a patch never has.
      if (sci0_map && sci0_meaning) return std::nullopt;
      return sci_compression::lzw1;
    case 8:
    case 18:
    case 19:
    case 20:
      return sci_compression::dcl_implode;
    case 32:
      return sci_compression::stac_lzs;
    // Numbers such as 5 can pass entry_in's range check and still have no meaning here.
    default:
      return std::nullopt;
  }
}

std::string volume_name(std::string_view stem, std::uint32_t number) {
  // Room for the dot, the ten digits of the largest number and the terminator. 7 gives ".007",
  // 1000 gives ".1000".
  char digits[16];
  std::snprintf(digits, sizeof digits, ".%03u", number);
  return std::string(stem) + digits;
}

bool views_mean_sci0(game_files& files,
                     const std::vector<resource_location>& views,
                     std::string_view volume_stem) {
  for (const resource_location& view : views) {
    const std::string volume =
        files.find(volume_name(volume_stem, view.volume));
    if (volume.empty()) continue;
    // An SCI0 header: id, packed and unpacked size, then the method.
    const auto header = files.read_part(volume, view.offset, 8);
    if (!header || header->size() < 8) continue;
    const std::uint32_t method = u16_at(*header, 6);
    // Method 0 means stored either way and tells nothing, so the search goes on; the first other
    // method settles it, 1 for true and 2 for false.
    if (method != 0) return method == 1;
  }
  return true;
}

}  // namespace velqora
