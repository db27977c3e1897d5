/*
 * Builds a MusE instrument as XML text in one pass: the melodic patch group, a group with a single
 * drum patch, then a drum map with the named rhythm keys. The order of the lines is the nesting of
 * the document, so a line that opens an element needs its closing line after the loop it encloses.
 */
#include "writers/muse.h"

#include "bank/shown_names.h"
#include "bank/text_lines.h"
#include "dump/rhythm_setup.h"
#include "writers/xml_text.h"

namespace velqora {

std::string write_muse_instrument(const bank& names) {
  // Already escaped, so it goes as it is into both the instrument's name and the group's name.
  const std::string title = xml_escaped(readable_title(names.title));
  std::string text;
  text.reserve(12 * 1024);
  line(text, "<?xml version=\"1.0\"?>");
  line(text, "<muse version=\"2.1\">");
  line(text, "  <MidiInstrument name=\"", model_prefix, title, "\">");
  line(text, "    <PatchGroup name=\"", title, "\">");
  for (std::size_t k = 0; k < names.patches.size(); ++k) {
    // Programs count from 0 here, with no shift to 1.
    line(text, "      <Patch name=\"",
         xml_escaped(readable_patch_name(names.patches[k])), "\" prog=\"",
         std::to_string(k), "\" />");
  }
  line(text, "    </PatchGroup>");
  line(text, "    <PatchGroup name=\"", rhythm_part_name, "\">");
  // This patch also has program 0, like the first melodic one; the drum flag and the separate
  // group tell them apart.
  line(text, "      <Patch name=\"", rhythm_part_name,
       "\" prog=\"0\" drum=\"1\" />");
  line(text, "    </PatchGroup>");
  line(text, "    <Drummaps>");
  line(text, "      <entry>");
  // No range: MusE reads only the start of one, and without it the map
  // applies to every program, and to a drum track with none set.
  line(text, "        <patch_collection />");
  line(text, "        <drummap>");
  for (std::size_t k = 0; k < names.rhythm_keys.size(); ++k) {
    // Keys without a name are left out of the map; if none has one, the drummap element is still
    // written, but empty.
    if (const auto& key = names.rhythm_keys[k]) {
      line(text, "          <entry pitch=\"",
           std::to_string(first_rhythm_key + k), "\"> <name>",
           xml_escaped(readable_text(key->name.text())), "</name> </entry>");
    }
  }
  line(text, "        </drummap>");
  line(text, "      </entry>");
  line(text, "    </Drummaps>");
  line(text, "  </MidiInstrument>");
  line(text, "</muse>");
  return text;
}

}  // namespace velqora
