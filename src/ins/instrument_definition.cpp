#include "ins/instrument_definition.h"

#include <string>

namespace velqora {
namespace {

constexpr std::string_view line_end = "\r\n";
constexpr std::string_view rule =
    "; ----------------------------------------------------------------------";

// Appends `lines`, whose lines end in "\n", with CR LF line ends.
void append_lines(std::string& text, std::string_view lines) {
  for (char c : lines) {
    if (c == '\n') {
      text += line_end;
    } else {
      text += c;
    }
  }
}

void append_section(std::string& text, std::string_view heading) {
  text += line_end;
  text += rule;
  text += line_end;
  text += line_end;
  text += heading;
  text += line_end;
  text += line_end;
}

}  // namespace

std::string write_instrument_definition(std::string_view bank_title,
                                        const patch_list& patches,
                                        output_channels& out) {
  out.print("\n\nGenerating INS file...\n\n");
  out.log("\nGenerating INS file...\n\n");

  std::string text;
  text.reserve(4096 + 3 * bank_title.size());
  append_section(text, ".Patch Names");
  text += line_end;
  append_lines(text, "[");
  text += bank_title;
  append_lines(text, " Patch Bank]\n");
  for (std::size_t k = 0; k < patches.size(); ++k) {
    text += std::to_string(k);
    text += '=';
    text += patches[k].text();
    text += line_end;
  }
  append_section(text, ".Note Names");
  append_section(text, ".Instrument Definitions");
  text += line_end;
  text += '[';
  text += bank_title;
  append_lines(text, " Patch Bank]\nPatch[*]=");
  text += bank_title;
  append_lines(text, " Patch Bank\n");
  return text;
}

}  // namespace velqora
