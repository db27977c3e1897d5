#include "carriers/sierra_patches.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "carriers/dt1_upload.h"
#include "dump/signatures.h"

namespace velqora {
namespace {

// Offsets and sizes of the parts, counted past the resource header.
constexpr std::size_t text_size = 20;
constexpr std::size_t after_text = 0;
constexpr std::size_t before_text = 20;
constexpr std::size_t first_patches = 107;
constexpr std::size_t patches_size = 48 * 8;
constexpr std::size_t timbre_count = 491;
constexpr std::size_t first_timbre = 492;
constexpr std::size_t timbre_size = 246;
constexpr std::size_t max_timbres = 64;
constexpr std::size_t marker_size = 2;
constexpr std::size_t key_map_size = 256;
constexpr std::size_t partial_reserve_size = 9;
constexpr std::array<std::uint8_t, 2> more_patches_marker = {0xAB, 0xCD};
constexpr std::array<std::uint8_t, 2> rhythm_marker = {0xDC, 0xBA};

struct resource_layout {
  std::size_t timbres = 0;
  bool more_patches = false;
  bool rhythm = false;
  // Where the last part ends.
  std::size_t end = 0;
};

static_assert(largest_classic_patch ==
              2 + first_timbre + max_timbres * timbre_size + 2 * marker_size +
                  patches_size + key_map_size + partial_reserve_size);

bool has_marker(byte_span parts, std::size_t at,
                const std::array<std::uint8_t, 2>& marker) {
  return parts.size() - at >= marker_size && parts[at] == marker[0] &&
         parts[at + 1] == marker[1];
}

// The classic layout's parts from the start of `parts`, found as the
// driver finds them: the timbres, then the marker word after them. Nothing
// when a part runs past the end.
std::optional<resource_layout> classic_parts(byte_span parts) {
  if (parts.size() < first_timbre || parts[timbre_count] > max_timbres) {
    return std::nullopt;
  }
  resource_layout layout;
  layout.timbres = parts[timbre_count];
  layout.end = first_timbre + timbre_size * layout.timbres;
  if (layout.end > parts.size()) return std::nullopt;
  if (has_marker(parts, layout.end, more_patches_marker)) {
    layout.more_patches = true;
    layout.end += marker_size + patches_size;
    if (layout.end > parts.size()) return std::nullopt;
  }
  if (has_marker(parts, layout.end, rhythm_marker)) {
    layout.rhythm = true;
    layout.end += marker_size + key_map_size + partial_reserve_size;
    if (layout.end > parts.size()) return std::nullopt;
  }
  return layout;
}

// The classic layout, when `parts` hold exactly its parts.
std::optional<resource_layout> classic_layout(byte_span parts) {
  auto layout = classic_parts(parts);
  if (layout && layout->end != parts.size()) return std::nullopt;
  return layout;
}

// The later layout's tables, then the stream's length.
constexpr std::size_t gm_tables = 1153;
constexpr std::size_t gm_stream = gm_tables + 2;

std::size_t gm_stream_length(byte_span data) {
  return data[gm_tables] | std::size_t{data[gm_tables + 1]} << 8;
}

bool exact_gm_layout(byte_span data) {
  return data.size() >= gm_stream &&
         gm_stream + gm_stream_length(data) == data.size();
}

// Where a file's patch data start: past a resource header (type 09 or 89,
// a count of more header bytes, those bytes) when the file has one whose
// data fit a layout exactly, else at the start when they fit there; the
// sizes of the layouts' parts keep the two apart. Nothing for no fit.
std::optional<std::size_t> data_start(byte_span file) {
  const auto fits = [](byte_span data) {
    return classic_layout(data).has_value() || exact_gm_layout(data);
  };
  if (file.size() >= 3 && (file[0] & 0x7F) == 0x09) {
    const std::size_t base = 2 + std::size_t{file[1]};
    if (base < file.size() && fits(file.subspan(base))) return base;
  }
  if (fits(file)) return 0;
  return std::nullopt;
}

void classic_messages(byte_span data, const resource_layout& layout,
                      std::size_t base, carried_messages& out) {
  dt1_upload writer(data, base, out);
  writer.send(before_text, text_size, 0x20, 0x00, 0x00);
  writer.send(first_patches, 256, 0x05, 0x00, 0x00);
  writer.send(first_patches + 256, 128, 0x05, 0x02, 0x00);
  std::size_t at = first_timbre;
  for (std::size_t i = 0; i < layout.timbres; ++i, at += timbre_size) {
    writer.send(at, timbre_size, 0x08, static_cast<std::uint8_t>(2 * i), 0x00);
  }
  if (layout.more_patches) {
    at += marker_size;
    writer.send(at, 256, 0x05, 0x03, 0x00);
    writer.send(at + 256, 128, 0x05, 0x05, 0x00);
    at += patches_size;
  }
  if (layout.rhythm) {
    at += marker_size;
    writer.send(at, key_map_size, 0x03, 0x01, 0x10);
    writer.send(at + key_map_size, partial_reserve_size, 0x10, 0x00, 0x04);
  }
  writer.send(after_text, text_size, 0x20, 0x00, 0x00);
}

// Data bytes after a channel status: two, but one for program change and
// channel pressure.
std::size_t channel_data_bytes(std::uint8_t status) {
  const std::uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// The system-exclusive messages of the later layout's stream, in order.
void gm_messages(byte_span data, std::size_t base, carried_messages& out) {
  const std::size_t declared_end = gm_stream + gm_stream_length(data);
  const std::size_t end = std::min(declared_end, data.size());
  std::uint8_t running = 0;
  std::size_t at = gm_stream;
  const auto damaged = [&](std::size_t where, std::string fault) {
    out.damage = carrier_damage{base + where, std::move(fault)};
  };
  while (at < end) {
    const std::uint8_t byte = data[at];
    if (byte == start_of_exclusive) {
      const auto* first = data.data() + at;
      const auto* last =
          std::find(first + 1, data.data() + end, end_of_exclusive);
      if (last == data.data() + end) {
        damaged(at,
                "the patch's MIDI stream ends inside a system-exclusive "
                "message");
        return;
      }
      out.add_made_bytes(std::span(first, last + 1), base + at);
      at += static_cast<std::size_t>(last - first) + 1;
      running = 0;
      continue;
    }
    std::size_t length = 0;
    if (byte >= 0xF1) {
      // System common messages and real time: their own data, if any.
      length = byte == 0xF2 ? 2 : (byte == 0xF1 || byte == 0xF3) ? 1 : 0;
      ++at;
    } else if (byte & 0x80) {
      running = byte;
      length = channel_data_bytes(running);
      ++at;
    } else if (running != 0) {
      length = channel_data_bytes(running);
    } else {
      damaged(at, "the patch's MIDI stream has a data byte with no status");
      return;
    }
    at += length;
  }
  if (declared_end > data.size()) {
    damaged(data.size(), "the patch's MIDI stream runs past its end");
  }
}

}  // namespace

bool is_sierra_patch_resource(byte_span file) {
  return data_start(file).has_value();
}

carried_messages sierra_patch_messages(byte_span file) {
  const auto start = data_start(file);
  if (!start) {
    carried_messages out;
    out.damage = carrier_damage{
        0,
        "the sizes of a Sierra patch resource's parts do not add up to "
        "the file's size"};
    return out;
  }
  return patch_data_messages(file.subspan(*start), *start);
}

patch_data_reading read_patch_data(byte_span data, std::size_t base) {
  patch_data_reading out;
  // One known game's patch has a byte more than its parts; the engine reads
  // it as the classic layout without that byte. The byte is that game's
  // own, not damage, so it is not counted as passed over.
  constexpr std::size_t one_over = largest_classic_patch - 2 + 1;
  const byte_span classic =
      data.size() == one_over ? data.first(one_over - 1) : data;
  if (const auto layout = classic_layout(classic)) {
    classic_messages(classic, *layout, base, out.carried);
  } else if (exact_gm_layout(data) ||
             (data.size() >= gm_stream && data.size() > one_over)) {
    gm_messages(data, base, out.carried);
  } else if (const auto parts = classic_parts(data)) {
    // The driver stops at the first word after the timbres that is no
    // marker; what follows never reaches the device.
    classic_messages(data, *parts, base, out.carried);
    out.passed_over = data.size() - parts->end;
  } else {
    out.carried.damage = carrier_damage{
        base,
        "the patch's size fits neither layout of an MT-32 patch resource"};
  }
  return out;
}

carried_messages patch_data_messages(byte_span data, std::size_t base) {
  return read_patch_data(data, base).carried;
}

}  // namespace velqora
