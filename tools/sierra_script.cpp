/*
 * Turns the directives of a sierra section into the bytes of one patch resource. open reads the
 * header choice, add checks each part directive and files it in the slot its kind picks, and
 * finish writes the slots in a fixed order. No output is produced until finish, which fills gaps
 * with defaults or leaves optional blocks out. Loose bytes from add_bytes are kept apart and end
 * up last.
 */
#include "sierra_script.h"

namespace velqora::dump_builder {
namespace {

constexpr std::size_t text_size = 20;
constexpr std::size_t settings_size = 47;  // volume, reverb mode and data
constexpr std::size_t patches_size = 48 * 8;
constexpr std::size_t timbre_size = 246;
constexpr std::size_t key_map_size = 256;
constexpr std::size_t partial_reserve_size = 9;

}  // namespace

std::optional<sierra_script> sierra_script::open(const directive& sierra,
                                                 std::string& error) {
  const std::string& form = sierra.arguments[0];
  if (form != "header" && form != "no-header") {
    fail_at(sierra.line, "sierra needs header or no-header", error);
    return std::nullopt;
  }
  sierra_script script;
  script.line_ = sierra.line;
  script.header_ = form == "header";
  return script;
}

bool sierra_script::add(const directive& d, std::string& error) {
  // part_count is one past the last slot; each branch below either sets a real slot or returns
  // before parts_ is indexed.
  part which = part_count;
  bytes content = d.items;
  std::size_t size = 0;  // what the part must hold; 0: any
  if (d.kind.ends_with("-text")) {
    which = d.kind == "after-text"    ? after_text
            : d.kind == "before-text" ? before_text
                                      : goodbye_text;
    content = padded_text(
        std::string_view(reinterpret_cast<const char*>(content.data()),
                         content.size()),
        text_size);
  } else if (d.kind == "settings") {
    which = settings;
    if (content.size() > settings_size) {
      return fail_at(d.line, "settings hold at most 47 bytes", error);
    }
    content.resize(settings_size, 0);
  } else if (d.kind == "patches") {
    if (d.arguments[0] != "1-48" && d.arguments[0] != "49-96") {
      return fail_at(d.line, "patches needs 1-48 or 49-96", error);
    }
    which = d.arguments[0] == "1-48" ? first_patches : more_patches;
    size = patches_size;
  } else if (d.kind == "timbres") {
    which = timbres;
    // The timbre count is stored in one byte, hence the limit of 255. An empty list passes as 0
    // timbres, and 492 bytes pass as 2.
    if (content.size() % timbre_size != 0 ||
        content.size() / timbre_size > 255) {
      return fail_at(d.line, "timbres holds up to 255 timbres of 246 bytes",
                     error);
    }
  } else if (d.kind == "rhythm") {
    which = rhythm;
    size = key_map_size;
  } else if (d.kind == "partial-reserve") {
    which = partial_reserve;
    size = partial_reserve_size;
  } else {
    return fail_at(d.line, d.kind + " does not belong in a sierra resource",
                   error);
  }
  return place_part(d, parts_[which], std::move(content), size, error);
}

void sierra_script::add_bytes(std::span<const std::uint8_t> part) {
  append(after_parts_, part);
}

std::optional<bytes> sierra_script::finish(std::string& error) const {
  // Both present or both absent passes. The code below relies on this when it dereferences
  // partial_reserve after testing rhythm alone.
  if (parts_[rhythm].has_value() != parts_[partial_reserve].has_value()) {
    fail_at(line_, "rhythm and partial-reserve go together", error);
    return std::nullopt;
  }
  // A part the script left out becomes `size` bytes of `fill`. With a header and no parts given,
  // the file is 2 + 60 + 47 + 384 + 1 = 494 bytes.
  auto part_or = [this](part which, std::size_t size, std::uint8_t fill) {
    return parts_[which].value_or(bytes(size, fill));
  };
  bytes out;
  if (header_) append(out, bytes{0x89, 0x00});
  append(out, part_or(after_text, text_size, ' '));
  append(out, part_or(before_text, text_size, ' '));
  append(out, part_or(goodbye_text, text_size, ' '));
  append(out, part_or(settings, settings_size, 0));
  append(out, part_or(first_patches, patches_size, 0));
  const bytes timbre_bytes = part_or(timbres, 0, 0);
  out.push_back(static_cast<std::uint8_t>(timbre_bytes.size() / timbre_size));
  append(out, timbre_bytes);
  // Without these patches neither the marker nor a zero-filled block is written, unlike
  // first_patches above.
  if (parts_[more_patches]) {
    append(out, bytes{0xAB, 0xCD});
    append(out, *parts_[more_patches]);
  }
  if (parts_[rhythm]) {
    append(out, bytes{0xDC, 0xBA});
    append(out, *parts_[rhythm]);
    append(out, *parts_[partial_reserve]);
  }
  append(out, after_parts_);
  return out;
}

}  // namespace velqora::dump_builder
