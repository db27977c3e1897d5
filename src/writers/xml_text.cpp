/*
 * Goes over the text byte by byte, so multi-byte UTF-8 passes through unchanged but for the two
 * sequences replaced below.
 */
#include "writers/xml_text.h"

namespace velqora {

std::string xml_escaped(std::string_view readable) {
  std::string out;
  out.reserve(readable.size());
  for (std::size_t i = 0; i < readable.size(); ++i) {
    const char c = readable[i];
    // Unsigned, as char may be signed and a UTF-8 byte would then compare below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        out += "&amp;";
        // Takes the next byte of the text, skipping the tests after the switch.
        continue;
      case '<':
        out += "&lt;";
        continue;
      case '>':
        out += "&gt;";
        continue;
      case '"':
        out += "&quot;";
        continue;
      default:
        break;
    }
    if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F) {
      out.push_back('?');
    } else if (byte == 0xEF && readable.substr(i + 1, 1) == "\xBF" &&
               i + 2 < readable.size() &&
               (readable[i + 2] == '\xBE' || readable[i + 2] == '\xBF')) {
      // U+FFFE or U+FFFF.
      out.push_back('?');
      // With the loop's own step this passes all three bytes, which give a single "?".
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace velqora
