#include "writers/cubase.h"

#include <string_view>

#include "bank/shown_names.h"
#include "bank/text_lines.h"

namespace velqora {
namespace {

// Cubase reads these scripts as plain ASCII: one "?" for each character of
// `readable` (UTF-8) beyond it.
std::string ascii_text(std::string_view readable) {
  std::string out;
  out.reserve(readable.size());
  for (const char c : readable) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out.push_back(c);
    } else if (byte >= 0xC0) {
      out.push_back('?');  // the lead byte of a sequence; the rest are dropped
    }
  }
  return out;
}

}  // namespace

std::string write_cubase_script(const bank& names) {
  const std::string title = ascii_text(readable_title(names.title));
  std::string text;
  text.reserve(4096);
  line(text, "[cubase parse file]");
  line(text, "[parser version 0001]");
  line(text, "[creators first name]Velqora");
  line(text, "[creators last name]");
  line(text, "[device manufacturer]Roland");
  line(text, "[device name]", model_prefix, title);
  line(text, "[script name]", model_prefix, title);
  line(text, "[script version]version 1.00");
  line(text, "");
  line(text, "[define patchnames]");
  line(text, "");
  line(text, "[mode] ", title);
  line(text, "[g1] ", title);
  for (std::size_t k = 0; k < names.patches.size(); ++k) {
    line(text, "[p2, ", std::to_string(k), ", 0, 0] ",
         ascii_text(readable_patch_name(names.patches[k])));
  }
  line(text, "[end]");
  return text;
}

}  // namespace velqora
