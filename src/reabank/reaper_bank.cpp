#include "reabank/reaper_bank.h"

#include "bank/shown_names.h"

namespace velqora {

std::string write_reaper_bank(const bank& names) {
  std::string title = readable_text(names.title);
  // REAPER lists banks by name; an empty one would show as a blank entry.
  if (title.empty()) title = "untitled";
  std::string text = "Bank 0 0 " + title + "\r\n";
  for (std::size_t k = 0; k < names.patches.size(); ++k) {
    text += std::to_string(k) + " " + readable_patch_name(names.patches[k]) +
            "\r\n";
  }
  return text;
}

}  // namespace velqora
