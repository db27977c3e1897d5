/*
 * Lays out a bank as plain text in two tables, programs first and named rhythm keys after them.
 * Numbers are aligned to the right and names padded to a common width, so the last column starts
 * at the same place in each row whose name fits.
 */
#include "writers/listing.h"

#include <string_view>

#include "bank/shown_names.h"
#include "dump/rhythm_setup.h"

namespace velqora {
namespace {

// Wide enough for a name of 10 characters and for a placeholder such as
// "(M12 empty)", with a space to spare.
constexpr std::size_t name_width = 12;

// `text` (UTF-8) followed by spaces up to `width` characters.
std::string padded(std::string_view text, std::size_t width) {
  std::size_t characters = 0;
  for (const char c : text) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: "é" is two bytes,
    // C3 A9, but one character. Counting bytes would pad accented names too little.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  }
  std::string out(text);
  if (characters < width) out.append(width - characters, ' ');
  return out;
}

// A number wider than `width` is written in full; the test keeps the unsigned subtraction from
// wrapping.
std::string right_aligned(std::size_t number, std::size_t width) {
  const std::string digits = std::to_string(number);
  return std::string(width > digits.size() ? width - digits.size() : 0, ' ') +
         digits;
}

}  // namespace

std::string bank_listing(const bank& names) {
  std::string text = "Title: " + readable_title(names.title) + "\n\n";
  text += "Program  " + padded("Name", name_width) + " Timbre\n";
  for (std::size_t k = 0; k < names.patches.size(); ++k) {
    const named_patch& patch = names.patches[k];
    // The widths 7 here and 3 below match the headings "Program" and "Key", each followed by two
    // spaces.
    text += right_aligned(k, 7) + "  " +
            padded(readable_patch_name(patch), name_width) + " " +
            source_description(patch.source) + "\n";
  }
  text += "\nKey  " + padded("Name", name_width) + " Timbre\n";
  bool any = false;
  for (std::size_t k = 0; k < names.rhythm_keys.size(); ++k) {
    if (const auto& key = names.rhythm_keys[k]) {
      any = true;
      text += right_aligned(first_rhythm_key + k, 3) + "  " +
              padded(readable_text(key->name.text()), name_width) + " " +
              source_description(key->source) + "\n";
    }
  }
  // Without this line a bank with no named keys would end in a bare heading.
  if (!any) text += "(no rhythm key has a name)\n";
  return text;
}

}  // namespace velqora
