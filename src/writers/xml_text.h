#ifndef VELQORA_WRITERS_XML_TEXT_H_
#define VELQORA_WRITERS_XML_TEXT_H_

#include <string>
#include <string_view>

namespace velqora {

// `readable` (UTF-8, as readable_text gives it) as XML 1.0 text or a
// double-quoted attribute value: "&", "<", ">" and '"' escaped, and what XML
// 1.0 allows in no document (control characters but tab, LF and CR, and the
// non-characters U+FFFE and U+FFFF) made "?", so that every reader parses it.
std::string xml_escaped(std::string_view readable);

}  // namespace velqora

#endif  // VELQORA_WRITERS_XML_TEXT_H_
