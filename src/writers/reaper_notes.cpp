/*
 * Writes one "number name" line for each named rhythm key, below a fixed comment line.
 */
#include "writers/reaper_notes.h"

#include "bank/shown_names.h"
#include "bank/text_lines.h"
#include "dump/rhythm_setup.h"

namespace velqora {

std::string write_reaper_note_names(const bank& names) {
  std::string text;
  text.reserve(2048);
  line(text, "# MIDI note/CC name map");
  for (std::size_t k = 0; k < names.rhythm_keys.size(); ++k) {
    // Unnamed keys give no line; the others keep their own note numbers.
    if (const auto& key = names.rhythm_keys[k]) {
      line(text, std::to_string(first_rhythm_key + k), " ",
           readable_text(key->name.text()));
    }
  }
  return text;
}

}  // namespace velqora
