#include "carriers/sierra_patches.h"

#include <array>
#include <optional>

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
constexpr std::array<std::uint8_t, 2> resource_header = {0x89, 0x00};
constexpr std::array<std::uint8_t, 2> more_patches_marker = {0xAB, 0xCD};
constexpr std::array<std::uint8_t, 2> rhythm_marker = {0xDC, 0xBA};

struct resource_layout {
  std::size_t base = 0;  // file offset of the parts
  std::size_t timbres = 0;
  bool more_patches = false;
  bool rhythm = false;
};

static_assert(largest_sierra_resource ==
              resource_header.size() + first_timbre +
                  max_timbres * timbre_size + 2 * marker_size + patches_size +
                  key_map_size + partial_reserve_size);

bool has_marker(byte_span parts, std::size_t at,
                const std::array<std::uint8_t, 2>& marker) {
  return parts.size() - at >= marker_size && parts[at] == marker[0] &&
         parts[at + 1] == marker[1];
}

std::optional<resource_layout> layout_at(byte_span file, std::size_t base) {
  const byte_span parts = file.subspan(base);
  if (parts.size() < first_timbre || parts[timbre_count] > max_timbres) {
    return std::nullopt;
  }
  resource_layout layout{base, parts[timbre_count], false, false};
  std::size_t end = first_timbre + timbre_size * layout.timbres;
  if (end == parts.size()) return layout;
  if (end > parts.size() || !has_marker(parts, end, more_patches_marker)) {
    return std::nullopt;
  }
  layout.more_patches = true;
  end += marker_size + patches_size;
  if (end == parts.size()) return layout;
  if (end > parts.size() || !has_marker(parts, end, rhythm_marker)) {
    return std::nullopt;
  }
  layout.rhythm = true;
  end += marker_size + key_map_size + partial_reserve_size;
  if (end == parts.size()) return layout;
  return std::nullopt;
}

// The sizes tell a file with the resource header from one without: no size
// of the parts is two more than another.
std::optional<resource_layout> layout_of(byte_span file) {
  if (file.size() >= resource_header.size() && file[0] == resource_header[0] &&
      file[1] == resource_header[1]) {
    if (auto layout = layout_at(file, resource_header.size())) return layout;
  }
  return layout_at(file, 0);
}

class upload_writer {
 public:
  upload_writer(byte_span file, carried_messages& out)
      : file_(file), out_(out) {}

  // One data set of `size` file bytes at `from`, to address hi mid lo.
  void send(std::size_t from, std::size_t size, std::uint8_t high,
            std::uint8_t middle, std::uint8_t low) {
    std::vector<std::uint8_t>& stream = out_.stream;
    out_.origins.push_back({stream.size(), from});
    stream.insert(stream.end(), dump_header.begin(), dump_header.end());
    stream.insert(stream.end(), {high, middle, low});
    out_.origins.push_back({stream.size(), from});
    unsigned sum = high + middle + low;
    for (const std::uint8_t stored : file_.subspan(from, size)) {
      // The driver sends the bytes as stored, but a byte with its top bit set
      // would stand as a status byte in the stream and end the message there
      // for the framing that reads it. The device keeps 7-bit values only,
      // so the low seven bits are what such a byte can set.
      const auto data = static_cast<std::uint8_t>(stored & 0x7F);
      stream.push_back(data);
      sum += data;
    }
    stream.push_back(static_cast<std::uint8_t>((128 - sum % 128) % 128));
    stream.push_back(0xF7);
  }

 private:
  byte_span file_;
  carried_messages& out_;
};

}  // namespace

bool is_sierra_patch_resource(byte_span file) {
  return layout_of(file).has_value();
}

carried_messages sierra_patch_messages(byte_span file) {
  carried_messages out;
  const auto layout = layout_of(file);
  if (!layout) {
    out.damage = carrier_damage{
        0,
        "the sizes of a Sierra patch resource's parts do not add up to "
        "the file's size"};
    return out;
  }
  const std::size_t base = layout->base;
  upload_writer writer(file, out);
  writer.send(base + before_text, text_size, 0x20, 0x00, 0x00);
  writer.send(base + first_patches, 256, 0x05, 0x00, 0x00);
  writer.send(base + first_patches + 256, 128, 0x05, 0x02, 0x00);
  std::size_t at = base + first_timbre;
  for (std::size_t i = 0; i < layout->timbres; ++i, at += timbre_size) {
    writer.send(at, timbre_size, 0x08, static_cast<std::uint8_t>(2 * i), 0x00);
  }
  if (layout->more_patches) {
    at += marker_size;
    writer.send(at, 256, 0x05, 0x03, 0x00);
    writer.send(at + 256, 128, 0x05, 0x05, 0x00);
    at += patches_size;
  }
  if (layout->rhythm) {
    at += marker_size;
    writer.send(at, key_map_size, 0x03, 0x01, 0x10);
    writer.send(at + key_map_size, partial_reserve_size, 0x10, 0x00, 0x04);
  }
  writer.send(base + after_text, text_size, 0x20, 0x00, 0x00);
  return out;
}

}  // namespace velqora
