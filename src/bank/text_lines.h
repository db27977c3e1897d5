#ifndef VELQORA_BANK_TEXT_LINES_H_
#define VELQORA_BANK_TEXT_LINES_H_

#include <string>
#include <string_view>

namespace velqora {

// What every writer's lists are called after the bank's title: the patch
// list, and the rhythm part's note names.
inline constexpr std::string_view patch_bank_suffix = " Patch Bank";
inline constexpr std::string_view drum_names_suffix = " Drum Names";
// What the device is called in the formats that name one: Ardour and
// Rosegarden ship a file of their own for a plain "MT-32", and a second file
// of the same name would be ignored.
inline constexpr std::string_view model_prefix = "MT-32: ";
// The rhythm part where a format lists it beside the patches.
inline constexpr std::string_view rhythm_part_name = "Rhythm";

// Appends one line of a file: `parts` one after the other, then CR LF, the
// line end of every file the program writes.
template <typename... Parts>
void line(std::string& text, const Parts&... parts) {
  (text.append(parts), ...);
  text.append("\r\n");
}

}  // namespace velqora

#endif  // VELQORA_BANK_TEXT_LINES_H_
