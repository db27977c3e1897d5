#ifndef VELQORA_WRITERS_JSON_TEXT_H_
#define VELQORA_WRITERS_JSON_TEXT_H_

#include <string>
#include <string_view>

namespace velqora {

// Appends `raw` as a JSON string: its bytes as utf8_text reads them, with
// '"', '\' and the control characters escaped.
void append_json_string(std::string& out, std::string_view raw);

}  // namespace velqora

#endif  // VELQORA_WRITERS_JSON_TEXT_H_
