/*
 * Builds the plain and the fuller instrument definition as text, appending line by line to one
 * string. Both write the patch names, the note names and the instrument definitions in that order.
 * The instruments refer to the lists by their bracketed titles, so a list's heading and the
 * references to it must be put together from the same title and suffix.
 */
#include "writers/ins.h"

#include <string_view>

#include "bank/shown_names.h"
#include "bank/text_lines.h"

namespace velqora {
namespace {

constexpr std::string_view rule =
    "; ----------------------------------------------------------------------";
// The leading space parts it from the title: "Demo" gives "[Demo Drums]".
constexpr std::string_view drums_suffix = " Drums";

// An empty line, the comment rule, an empty line, the section heading and
// an empty line: how each of the three sections begins.
void section(std::string& text, std::string_view heading) {
  line(text, "");
  line(text, rule);
  line(text, "");
  line(text, heading);
  line(text, "");
}

// The list comes in beside the bank so that the caller can choose the classic or the device's
// patches. Entries are numbered from 0, and without `placeholders` an empty name leaves nothing
// after the "=".
void patch_names(std::string& text, const bank& names,
                 const patch_list& patches, bool placeholders) {
  section(text, ".Patch Names");
  line(text, "");
  line(text, "[", names.title, patch_bank_suffix, "]");
  for (std::size_t k = 0; k < patches.size(); ++k) {
    const named_patch& patch = patches[k];
    if (placeholders) {
      line(text, std::to_string(k), "=", shown_patch_name(patch));
    } else {
      line(text, std::to_string(k), "=", patch.text());
    }
  }
}

// "Entry[*]=value" and its numbered twin "Entry[0]=value".
void both_forms(std::string& text, std::string_view entry,
                std::string_view every, std::string_view first,
                std::string_view title, std::string_view suffix) {
  // For the title "Demo", the key entry becomes "Key[*,*]=Demo Drum Names" and then "Key[0,0]=Demo
  // Drum Names".
  line(text, entry, "[", every, "]=", title, suffix);
  line(text, entry, "[", first, "]=", title, suffix);
}

}  // namespace

std::string write_instrument_definition(const bank& names) {
  std::string text;
  text.reserve(4096 + 3 * names.title.size());
  // A raw dump's plain definition keeps the classic reading.
  patch_names(text, names,
              names.classic_patches ? *names.classic_patches : names.patches,
              false);
  // The plain definition has no note lists, but the heading of the section is still written.
  section(text, ".Note Names");
  section(text, ".Instrument Definitions");
  line(text, "");
  line(text, "[", names.title, patch_bank_suffix, "]");
  line(text, "Patch[*]=", names.title, patch_bank_suffix);
  return text;
}

std::string write_drum_definition(const bank& names) {
  const std::string_view title = names.title;
  std::string text;
  text.reserve(6144 + 12 * title.size());
  patch_names(text, names, names.patches, true);
  section(text, ".Note Names");
  line(text, "");
  line(text, "[", title, drum_names_suffix, "]");
  for (std::size_t k = 0; k < names.rhythm_keys.size(); ++k) {
    // An unnamed key is left out without moving the others, since the number comes from the slot:
    // slot 2 is first_rhythm_key + 2 whether or not slot 1 is filled.
    if (const auto& key = names.rhythm_keys[k]) {
      line(text, std::to_string(first_rhythm_key + k), "=", key->name.text());
    }
  }
  section(text, ".Instrument Definitions");
  line(text, "");
  line(text, "[", title, patch_bank_suffix, "]");
  both_forms(text, "Patch", "*", "0", title, patch_bank_suffix);
  line(text, "");
  line(text, "[", title, drums_suffix, "]");
  both_forms(text, "Patch", "*", "0", title, patch_bank_suffix);
  both_forms(text, "Key", "*,*", "0,0", title, drum_names_suffix);
  line(text, "Drum[*,*]=1");
  line(text, "Drum[0,0]=1");
  return text;
}

}  // namespace velqora
