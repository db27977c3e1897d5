/*
 * Builds a Rosegarden device as XML text and, in a second step, compresses it. The document holds
 * a melodic bank, a percussion bank with one program and the key mapping which that program names.
 * Building and compressing are separate functions, so the plain text can be had without unpacking
 * anything.
 */
#include "writers/rosegarden.h"

#include "bank/shown_names.h"
#include "bank/text_lines.h"
#include "dump/rhythm_setup.h"
#include "writers/gzip.h"
#include "writers/xml_text.h"

namespace velqora {

std::string rosegarden_document(const bank& names) {
  // Escaped before key_mapping is built from it, so that name needs no escaping of its own.
  const std::string title = xml_escaped(readable_title(names.title));
  // A program names its key mapping, and Rosegarden matches the two exactly.
  const std::string key_mapping = title + " " + std::string(rhythm_part_name);
  std::string text;
  text.reserve(12 * 1024);
  line(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  line(text, "<!DOCTYPE rosegarden-data>");
  line(text, "<rosegarden-data version=\"13.06\">");
  line(text, "<studio thrufilter=\"0\" recordfilter=\"0\">");
  line(text, "  <device id=\"0\" name=\"", model_prefix, title,
       "\" direction=\"play\" variation=\"\" type=\"midi\">");
  line(text, "    <librarian name=\"Velqora\" email=\"\"/>");
  line(text, "    <bank name=\"", title,
       "\" percussion=\"false\" msb=\"0\" lsb=\"0\">");
  for (std::size_t k = 0; k < names.patches.size(); ++k) {
    line(text, "      <program id=\"", std::to_string(k), "\" name=\"",
         xml_escaped(readable_patch_name(names.patches[k])), "\"/>");
  }
  line(text, "    </bank>");
  // Both banks have msb 0 and lsb 0, so the percussion flag is what sets this one apart from the
  // melodic bank.
  line(text, "    <bank name=\"", rhythm_part_name,
       "\" percussion=\"true\" msb=\"0\" lsb=\"0\">");
  line(text, "      <program id=\"0\" name=\"", rhythm_part_name,
       "\" keymapping=\"", key_mapping, "\"/>");
  line(text, "    </bank>");
  line(text, "    <keymapping name=\"", key_mapping, "\">");
  for (std::size_t k = 0; k < names.rhythm_keys.size(); ++k) {
    // Only named keys enter the mapping. With none, the mapping is still written, empty, so the
    // name the percussion program refers to exists.
    if (const auto& key = names.rhythm_keys[k]) {
      line(text, "      <key number=\"", std::to_string(first_rhythm_key + k),
           "\" name=\"", xml_escaped(readable_text(key->name.text())), "\"/>");
    }
  }
  line(text, "    </keymapping>");
  line(text, "  </device>");
  line(text, "</studio>");
  line(text, "</rosegarden-data>");
  return text;
}

// The result is binary data held in a string: it may contain zero bytes and must be written out by
// its size, without line end conversion.
std::string write_rosegarden_device(const bank& names) {
  return gzip_stored(rosegarden_document(names));
}

}  // namespace velqora
