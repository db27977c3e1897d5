/*
 * Writes a bank header line and then one numbered line for each patch, as plain text without any
 * escaping.
 */
#include "writers/reabank.h"

#include "bank/shown_names.h"
#include "bank/text_lines.h"

namespace velqora {

std::string write_reaper_bank(const bank& names) {
  std::string text;
  line(text, "Bank 0 0 ", readable_title(names.title));
  for (std::size_t k = 0; k < names.patches.size(); ++k) {
    line(text, std::to_string(k), " ", readable_patch_name(names.patches[k]));
  }
  return text;
}

}  // namespace velqora
