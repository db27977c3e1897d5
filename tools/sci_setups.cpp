/*
 * Turns parsed script directives into the bytes of two kinds of MT-32 set-up, both in the same
 * three steps: open reads the directive that names the layout, add takes one directive at a time
 * and may refuse it, and finish lays the pieces out in file order. Parts are kept as optionals, so
 * that one given twice can be refused and finish can put a plain default where the script gave
 * none. finish checks nothing itself: it relies on the sizes that open and add have let through.
 */
#include "sci_setups.h"

#include <algorithm>

namespace velqora::dump_builder {
namespace {

constexpr std::size_t tables_size = 1153;
constexpr std::size_t text_size = 20;
constexpr std::size_t patches_size = 48 * 8;
constexpr std::size_t program_map_size = 48;
// With the 0x29 bytes ahead of the texts, the wide pieces come to 41 + 60 + 47 + 2235 + 384 = 2767
// bytes. The four left of 2771, or two after a gap, are filled by the last resize in finish.
constexpr std::size_t driver_code_size = 2235;
constexpr std::size_t wide_settings_size = 47;        // as in a patch resource
constexpr std::size_t narrow_settings_size = 2 + 13;  // volume, reverb SysEx
constexpr std::uint32_t largest_driver = 0xFFFF;
// The filling of the driver around its data, standing for its code: an x86
// no-op, never F0 or F7.
constexpr std::uint8_t code_byte = 0x90;

// Tables a game could ship: each program and key to itself, no shifts or
// adjustments, velocity maps that leave a velocity as it is.
bytes default_tables() {
  bytes out(tables_size, 0);
  for (std::size_t i = 0; i < 128; ++i) {
    out[i] = static_cast<std::uint8_t>(i);        // patch map
    out[384 + i] = static_cast<std::uint8_t>(i);  // percussion map
    // The velocity maps end the tables: the last starts at 641 + 3 * 128 = 1025, and its byte 127
    // is byte 1152. Bytes that no step here writes stay zero.
    for (std::size_t map = 0; map < 4; ++map) {
      out[641 + 128 * map + i] = static_cast<std::uint8_t>(i);
    }
  }
  return out;
}

// A view into d.items, good only while the directive lives and its items stay as they are.
std::string_view item_text(const directive& d) {
  return {reinterpret_cast<const char*>(d.items.data()), d.items.size()};
}

}  // namespace

gm_patch_script gm_patch_script::open(const directive& layout) {
  gm_patch_script script;
  script.length_ = layout.length;
  return script;
}

bool gm_patch_script::add(const directive& d, std::string& error) {
  if (d.kind == "tables") {
    if (tables_) return fail_at(d.line, "tables given twice", error);
    if (d.items.size() > tables_size) {
      return fail_at(d.line, "tables hold at most 1153 bytes", error);
    }
    // A short list replaces only the front of the defaults: 128 items change the patch map and
    // leave the other tables alone.
    bytes tables = default_tables();
    std::copy(d.items.begin(), d.items.end(), tables.begin());
    tables_ = std::move(tables);
  } else if (d.kind == "stream") {
    append(stream_, d.items);
  } else if (d.kind == "stream-dt1" || d.kind == "stream-dat") {
    bytes message = dt1_of(d);
    // Roland's DAT command: the same message with 42 in place of 12.
    if (d.kind == "stream-dat") message[4] = 0x42;
    append(stream_, message);
  } else {
    return fail_at(d.line, d.kind + " does not belong in a GM-layout patch",
                   error);
  }
  // Checked after each directive, so that finish can write the real length in two bytes. What
  // add_bytes brings is not counted.
  if (stream_.size() > 0xFFFF) {
    return fail_at(d.line, "the stream outgrows its 16-bit length", error);
  }
  return true;
}

void gm_patch_script::add_bytes(std::span<const std::uint8_t> part) {
  append(after_stream_, part);
}

// With no directives at all this gives 1155 bytes: the default tables and a length of zero.
bytes gm_patch_script::finish() const {
  bytes out = tables_.value_or(default_tables());
  const std::uint32_t length =
      length_.value_or(static_cast<std::uint32_t>(stream_.size()));
  append_little_endian(out, length, 2);
  append(out, stream_);
  append(out, after_stream_);
  return out;
}

std::optional<mt32_driver_script> mt32_driver_script::open(
    const directive& mt32drv, std::string& error) {
  mt32_driver_script script;
  script.gap_ = mt32drv.options.contains("gap");
  // The parser refuses an mt32drv without its argument, so arguments[0] exists. size_ must be read
  // before wide() is asked below, as it alone chooses the layout.
  if (!parse_number(mt32drv.arguments[0], script.size_)) {
    fail_at(mt32drv.line, "mt32drv needs a size in bytes", error);
    return std::nullopt;
  }
  const std::size_t needed = script.wide()
                                 ? 0x29 + 3 * text_size + wide_settings_size +
                                       driver_code_size + patches_size
                                 : 0x59 + 3 * text_size + narrow_settings_size;
  if (script.size_ < needed + (script.gap_ ? 2 : 0) ||
      script.size_ > largest_driver) {
    fail_at(mt32drv.line,
            "an MT32.DRV of this layout takes " + std::to_string(needed) +
                " to 65535 bytes",
            error);
    return std::nullopt;
  }
  return script;
}

bool mt32_driver_script::add(const directive& d, std::string& error) {
  part which = before_text;
  bytes content = d.items;
  std::size_t size = 0;  // what the part must hold; 0: padded
  if (d.kind == "before-text" || d.kind == "after-text" ||
      d.kind == "goodbye-text") {
    which = d.kind == "before-text"  ? before_text
            : d.kind == "after-text" ? after_text
                                     : goodbye_text;
    content = padded_text(item_text(d), text_size);
  } else if (d.kind == "settings") {
    which = settings;
    const std::size_t most = wide() ? wide_settings_size : narrow_settings_size;
    if (content.size() > most) {
      return fail_at(d.line,
                     "settings of this MT32.DRV hold at most " +
                         std::to_string(most) + " bytes",
                     error);
    }
    // Zeros fill a short list, not the defaults of finish: "settings 64" on a narrow driver gives
    // a volume of 100 and 14 zeros, so no reverb SysEx.
    content.resize(most, 0);
  } else if (d.kind == "patches" && d.arguments[0] == "1-48" && wide()) {
    which = patches;
    size = patches_size;
  } else if (d.kind == "program-map" && !wide()) {
    which = map;
    // finish copies the whole map into the 48 bytes between 0x29 and 0x59, so place_part must hold
    // it to exactly that size.
    size = program_map_size;
  } else {
    return fail_at(d.line,
                   d.kind + " does not belong in an MT32.DRV of " +
                       std::to_string(size_) + " bytes",
                   error);
  }
  return place_part(d, parts_[which], std::move(content), size, error);
}

bytes mt32_driver_script::finish() const {
  bytes out(wide() ? 0x29 : 0x59, code_byte);
  if (!wide()) {
    bytes identity(program_map_size);
    for (std::size_t i = 0; i < identity.size(); ++i) {
      identity[i] = static_cast<std::uint8_t>(i);
    }
    const bytes program_map = parts_[map].value_or(identity);
    std::copy(program_map.begin(), program_map.end(), out.begin() + 0x29);
  }
  // The gap moves all that follows by two bytes, which is why open asks for two more.
  if (gap_) out.insert(out.end(), 2, 0);
  for (part text : {before_text, after_text, goodbye_text}) {
    append(out, parts_[text].value_or(bytes(text_size, ' ')));
  }
  // A volume of 100; the older drivers also need a whole reverb SysEx.
  bytes settings_bytes = {100, 0};
  if (wide()) {
    settings_bytes.resize(wide_settings_size, 0);
  } else {
    append(settings_bytes, dt1_message({0x10, 0x00, 0x01}, bytes{0, 5, 3}));
  }
  append(out, parts_[settings].value_or(settings_bytes));
  if (wide()) {
    out.insert(out.end(), driver_code_size, code_byte);
    append(out, parts_[patches].value_or(bytes(patches_size, 0)));
  }
  // open has asked for at least the sum of the parts, so this is there to add filler, not to cut:
  // a narrow driver of 200 bytes without a gap gets 200 - 164 = 36 bytes.
  out.resize(size_, code_byte);
  return out;
}

}  // namespace velqora::dump_builder
