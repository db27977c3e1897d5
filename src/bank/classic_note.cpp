#include "bank/classic_note.h"

namespace velqora {

std::string classic_reading_note(const bank& names) {
  if (!names.classic_patches) return "";
  const patch_list& classic = *names.classic_patches;
  std::size_t count = 0;
  std::string listed;
  for (std::size_t k = 0; k < patch_count; ++k) {
    // What the file shows: the same text is the same name, wherever the
    // two readings took it from.
    if (classic[k].text() == names.patches[k].text()) continue;
    if (count < classic_note_listed) {
      if (count > 0) listed += ", ";
      listed += std::to_string(k);
    } else if (count == classic_note_listed) {
      listed += ", ...";
    }
    ++count;
  }
  if (count == 0) return "";
  const bool one = count == 1;
  return "note: " + std::to_string(count) +
         (one ? " program is" : " programs are") +
         " named by the classic reading, not as the device plays " +
         (one ? "it" : "them") + " (" + listed +
         "); --device-names writes the .INS with the device's names\n";
}

}  // namespace velqora
