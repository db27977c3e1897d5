#include "dump/bank_title.h"

#include "dump/signatures.h"

namespace velqora {
namespace {

// Only the file's first message is looked at; a display message further on is
// a message like any other.
bool has_display_text(byte_span dump) {
  return dump.size() >= message_data_offset && dump[5] == 0x20 &&
         dump[6] == 0x00 && dump[7] == 0x00;
}

std::string display_title(byte_span dump, output_channels& out) {
  out.log("Custom title text found! Generating list title name...\n");
  std::string title;
  for (std::uint8_t byte :
       field_at(dump, message_data_offset, display_text_length)) {
    if (byte == 0) break;
    title.push_back(printable_byte(byte));
  }
  if (!title.empty() && title.front() == ' ') {
    out.log("Preceding spaces found in title. Removing...\n");
    title.erase(0, title.find_first_not_of(' '));
  }
  return title;
}

// Directory parts stay: the title names the file as the user typed it.
std::string file_name_title(std::string_view first_argument,
                            output_channels& out) {
  out.log(
      "No custom title text found.\n"
      "Generating list title after filename instead...\n\n");
  const std::string_view stem =
      first_argument.substr(0, first_argument.rfind('.'));
  std::string title;
  title.reserve(stem.size());
  for (char c : stem)
    title.push_back(printable_byte(static_cast<std::uint8_t>(c)));
  return title;
}

// The name as it stands, each byte printable, without spaces around it.
std::string bank_name_title(std::string_view bank_name) {
  std::string title;
  for (char c : bank_name) {
    title.push_back(printable_byte(static_cast<std::uint8_t>(c)));
  }
  const std::size_t first = title.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return title.substr(first, title.find_last_not_of(' ') + 1 - first);
}

}  // namespace

std::string derive_bank_title(byte_span dump, std::string_view first_argument,
                              output_channels& out) {
  return derive_bank_title(dump, first_argument, {}, out);
}

std::string derive_bank_title(byte_span dump, std::string_view first_argument,
                              std::string_view bank_name,
                              output_channels& out) {
  std::string title;
  if (has_display_text(dump)) {
    title = display_title(dump, out);
  } else if (title = bank_name_title(bank_name); !title.empty()) {
    out.log(
        "No custom title text found.\n"
        "Generating list title after the SysEx bank's name instead...\n\n");
  } else {
    title = file_name_title(first_argument, out);
  }
  out.log("[");
  out.log(title);
  out.log("]\n\n");
  return title;
}

}  // namespace velqora
