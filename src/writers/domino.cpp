/*
 * Builds a module definition as one string: first the programs, then a single drum set with the
 * named rhythm keys. Names from the bank pass through ascii_xml, which escapes them and turns what
 * lies beyond ASCII into character references, before they go into an attribute.
 */
#include "writers/domino.h"

#include <cstdint>
#include <string_view>

#include "bank/shown_names.h"
#include "bank/text_lines.h"
#include "dump/rhythm_setup.h"
#include "writers/xml_text.h"

namespace velqora {
namespace {

// `readable` (UTF-8) as ASCII XML text: escaped, and each character beyond
// ASCII as "&#x...;".
std::string ascii_xml(std::string_view readable) {
  static constexpr char hex[] = "0123456789ABCDEF";
  // Escaping comes first: done afterwards, it would escape the "&" of the references written
  // below.
  const std::string escaped = xml_escaped(readable);
  std::string out;
  out.reserve(escaped.size());
  // The loop header has no step, because each branch moves i on by the bytes it used.
  for (std::size_t i = 0; i < escaped.size();) {
    const auto lead = static_cast<std::uint8_t>(escaped[i]);
    if (lead < 0x80) {
      out.push_back(escaped[i++]);
      continue;
    }
    // The text is well-formed UTF-8 (readable_text makes it so).
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For C3 A9, 0xC3 gives 3, then 3 << 6 | 0x29 is 0xE9, written as "&#xE9;".
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t j = 1; j < length && i + j < escaped.size(); ++j) {
      code = code << 6 | (static_cast<std::uint8_t>(escaped[i + j]) & 0x3F);
    }
    i += length;
    std::string digits;
    // Digits come out lowest first, so each goes in at the front: 0xE9 gives "9", then "E9".
    do {
      digits.insert(digits.begin(), hex[code & 0xF]);
      code >>= 4;
    } while (code != 0);
    out += "&#x" + digits + ";";
  }
  return out;
}

}  // namespace

std::string write_domino_module(const bank& names) {
  const std::string title = ascii_xml(readable_title(names.title));
  std::string text;
  text.reserve(12 * 1024);
  line(text, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>");
  line(text, "<ModuleData Name=\"", model_prefix, title,
       "\" Folder=\"Roland\" Priority=\"100\" FileCreator=\"Velqora\" "
       "FileVersion=\"1.00\">");
  line(text, "  <InstrumentList>");
  line(text, "    <Map Name=\"", title, "\">");
  for (std::size_t k = 0; k < names.patches.size(); ++k) {
    const std::string name = ascii_xml(readable_patch_name(names.patches[k]));
    // PC counts from 1, so patches[0] is PC 1.
    line(text, "      <PC Name=\"", name, "\" PC=\"", std::to_string(k + 1),
         "\"><Bank Name=\"", name, "\"/></PC>");
  }
  line(text, "    </Map>");
  line(text, "  </InstrumentList>");
  line(text, "  <DrumSetList>");
  line(text, "    <Map Name=\"", rhythm_part_name, "\">");
  line(text, "      <PC Name=\"", rhythm_part_name, "\" PC=\"1\">");
  line(text, "        <Bank Name=\"", rhythm_part_name, "\">");
  for (std::size_t k = 0; k < names.rhythm_keys.size(); ++k) {
    // An empty key is left out, but Key is worked out from k, so a gap doesn't shift the keys
    // after it.
    if (const auto& key = names.rhythm_keys[k]) {
      line(text, "          <Tone Name=\"",
           ascii_xml(readable_text(key->name.text())), "\" Key=\"",
           std::to_string(first_rhythm_key + k), "\"/>");
    }
  }
  line(text, "        </Bank>");
  line(text, "      </PC>");
  line(text, "    </Map>");
  line(text, "  </DrumSetList>");
  line(text, "</ModuleData>");
  return text;
}

}  // namespace velqora
