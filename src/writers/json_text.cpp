/*
 * Appends one quoted JSON string to the caller's text. The input is turned into UTF-8 first and
 * escaped byte by byte afterwards, so multi-byte characters pass through whole.
 */
#include "writers/json_text.h"

#include "bank/shown_names.h"

namespace velqora {

void append_json_string(std::string& out, std::string_view raw) {
  static constexpr char hex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char ch : utf8_text(raw)) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(hex[c >> 4]);
          out.push_back(hex[c & 0xF]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

}  // namespace velqora
