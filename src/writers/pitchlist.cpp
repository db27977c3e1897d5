/*
 * Writes the named rhythm keys of a bank as an XML pitch list, one element a key, between a root
 * element's opening and closing lines.
 */
#include "writers/pitchlist.h"

#include "bank/shown_names.h"
#include "bank/text_lines.h"
#include "dump/rhythm_setup.h"
#include "writers/xml_text.h"

namespace velqora {

std::string write_pitch_list(const bank& names) {
  std::string text;
  text.reserve(4096);
  line(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  line(text, "<Music.PitchNameList title=\"",
       xml_escaped(readable_title(names.title)), "\">");
  for (std::size_t k = 0; k < names.rhythm_keys.size(); ++k) {
    // Unnamed keys are skipped without renumbering: the pitch is first_rhythm_key plus the
    // position.
    if (const auto& key = names.rhythm_keys[k]) {
      line(text, "\t<Music.PitchName pitch=\"",
           std::to_string(first_rhythm_key + k), "\" name=\"",
           xml_escaped(readable_text(key->name.text())), "\"/>");
    }
  }
  line(text, "</Music.PitchNameList>");
  return text;
}

}  // namespace velqora
