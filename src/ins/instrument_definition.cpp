#include "ins/instrument_definition.h"

#include <string>

namespace velqora {
namespace {

constexpr std::string_view rule =
    "; ----------------------------------------------------------------------";
constexpr std::string_view bank_suffix = " Patch Bank";

// Appends one line of the file: `parts` one after the other, then CR LF.
template <typename... Parts>
void line(std::string& text, const Parts&... parts) {
  (text.append(parts), ...);
  text.append("\r\n");
}

// An empty line, the comment rule, an empty line, the section heading and
// an empty line: how each of the three sections begins.
void section(std::string& text, std::string_view heading) {
  line(text, "");
  line(text, rule);
  line(text, "");
  line(text, heading);
  line(text, "");
}

}  // namespace

std::string write_instrument_definition(std::string_view bank_title,
                                        const patch_list& patches,
                                        output_channels& out) {
  out.print("\n\nGenerating INS file...\n\n");
  out.log("\nGenerating INS file...\n\n");

  std::string text;
  text.reserve(4096 + 3 * bank_title.size());
  section(text, ".Patch Names");
  line(text, "");
  line(text, "[", bank_title, bank_suffix, "]");
  for (std::size_t k = 0; k < patches.size(); ++k) {
    line(text, std::to_string(k), "=", patches[k].text());
  }
  section(text, ".Note Names");
  section(text, ".Instrument Definitions");
  line(text, "");
  line(text, "[", bank_title, bank_suffix, "]");
  line(text, "Patch[*]=", bank_title, bank_suffix);
  return text;
}

}  // namespace velqora
