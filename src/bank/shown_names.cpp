/*
 * Turns timbre sources, patch names and titles into text fit to show. Raw text goes through
 * readable_text, which trims it, has utf8_text decode it and then masks control bytes. The patch
 * and title functions put a fallback where a name would be blank: before that cleaning for a
 * patch, after it for a title.
 */
#include "bank/shown_names.h"

#include <array>
#include <cstdint>

namespace velqora {
namespace {

// Windows-1252's 0x80 to 0x9F; its five unassigned bytes become U+FFFD.
constexpr std::array<char32_t, 32> cp1252_high = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Three bytes are the longest form needed: the callers' values come from the table above or are
// single bytes, so none passes U+FFFD. For example, 0x20AC becomes E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Length of the well-formed UTF-8 sequence of two or more bytes at the start
// of `text`, or 0: overlong forms, surrogates and code points past U+10FFFF
// do not count.
std::size_t utf8_sequence(std::string_view text) {
  // The text must not be empty, since its first byte is read before any length check.
  const auto byte = [&](std::size_t i) {
    return static_cast<std::uint8_t>(text[i]);
  };
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  // Leads C0 and C1 are left out because they could only encode values below 0x80. The narrowed
  // bounds apply to the second byte alone: E0 9F BF would be U+07FF, which fits in two bytes, ED
  // A0 would begin a surrogate, and F4 90 would pass U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as malformed; this test also keeps the reads
  // below in bounds.
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string source_label(const name_source& source) {
  // Indexed by the enumerator's value, so the letters must keep the order of name_source::kind.
  // Numbers are stored from zero: memory timbre 11 is shown as "M12".
  constexpr char letters[] = {'A', 'B', 'M', 'R'};
  std::string label(1, letters[static_cast<std::size_t>(source.from)]);
  label.append(std::to_string(source.number + 1));
  return label;
}

std::string source_description(const name_source& source) {
  const std::string number = std::to_string(source.number + 1);
  switch (source.from) {
    case name_source::kind::group_a:
      return "built-in A " + number;
    case name_source::kind::group_b:
      return "built-in B " + number;
    case name_source::kind::memory:
      return "memory " + number;
    case name_source::kind::rhythm:
      break;
  }
  return "rhythm R" + number;
}

namespace {

std::string placeholder(const name_source& source) {
  std::string text = "(";
  text.append(source_label(source));
  text.append(" empty)");
  return text;
}

}  // namespace

std::string shown_patch_name(const named_patch& patch) {
  if (!patch.name.blank()) return std::string(patch.text());
  return placeholder(patch.source);
}

std::string readable_patch_name(const named_patch& patch) {
  return readable_text(shown_patch_name(patch));
}

// A malformed sequence uses up one byte only, and decoding resumes at the next. In E9 74, E9 asks
// for three bytes but gets none that continue it, so it becomes U+00E9, written C3 A9, and 74
// stays "t".
std::string utf8_text(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    const auto byte = static_cast<std::uint8_t>(raw[i]);
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte));
      ++i;
    } else if (const std::size_t n = utf8_sequence(raw.substr(i)); n > 0) {
      out.append(raw.substr(i, n));
      i += n;
    } else {
      // From 0xA0 up, a Windows-1252 byte equals its code point, so only 0x80 to 0x9F need the
      // table.
      append_utf8(out, byte < 0xA0 ? cp1252_high[byte - 0x80] : byte);
      ++i;
    }
  }
  return out;
}

std::string readable_text(std::string_view raw) {
  while (!raw.empty() && raw.back() == ' ') raw.remove_suffix(1);
  std::string out = utf8_text(raw);
  // Masking after decoding cannot split a character, as every byte of a longer UTF-8 sequence is
  // 0x80 or more. Without the unsigned cast, a signed char would make those bytes negative and
  // turn them into "?".
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return out;
}

std::string readable_title(std::string_view raw) {
  // A title of spaces alone is trimmed to nothing, so it gets the fallback too.
  std::string title = readable_text(raw);
  if (title.empty()) title = "untitled";
  return title;
}

}  // namespace velqora
