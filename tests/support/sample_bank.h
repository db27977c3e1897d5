#ifndef VELQORA_TESTS_SUPPORT_SAMPLE_BANK_H_
#define VELQORA_TESTS_SUPPORT_SAMPLE_BANK_H_

#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"
#include "dump/preset_timbres.h"
#include "dump/rhythm_setup.h"

namespace velqora::testing {

// A bank as a power-on MT-32 names it, titled `title`: the preset names, the
// power-on rhythm keys and channels.
inline bank power_on_bank(std::string title) {
  bank names;
  names.title = std::move(title);
  names.patches = initial_patch_list(preset_timbres());
  names.rhythm_keys = name_rhythm_keys(power_on_rhythm_setup(), {});
  names.channels = channels_of(power_on_part_channels());
  return names;
}

// Patch `k` set to play memory timbre `number` named `name`.
inline void set_memory_patch(bank& names, std::size_t k, std::uint8_t number,
                             std::string_view name) {
  names.patches[k] = {timbre_name::from_text(name),
                      {name_source::kind::memory, number}};
}

// The lines of a CR LF text; a last line without its CR LF is marked.
inline std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back("<unterminated>" + text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace velqora::testing

#endif  // VELQORA_TESTS_SUPPORT_SAMPLE_BANK_H_
