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

// `name` as the title: a file's up to its last ".", or a folder's own name.
std::string file_name_title(std::string_view name, output_channels& out) {
  out.log(
      "No custom title text found.\n"
      "Generating list title after filename instead...\n\n");
  std::string title;
  title.reserve(name.size());
  for (char c : name)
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

// Without display text or bank name, `name` titles the set-up as it stands.
std::string derive_title(byte_span dump, std::string_view name,
                         std::string_view bank_name, output_channels& out) {
  std::string title;
  if (has_display_text(dump)) {
    title = display_title(dump, out);
  } else if (title = bank_name_title(bank_name); !title.empty()) {
    out.log(
        "No custom title text found.\n"
        "Generating list title after the SysEx bank's name instead...\n\n");
  } else {
    title = file_name_title(name, out);
  }
  out.log("[");
  out.log(title);
  out.log("]\n\n");
  return title;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

// Directory parts stay: the title names the file as the user typed it.
std::string derive_bank_title(byte_span dump, std::string_view first_argument,
                              std::string_view bank_name,
                              output_channels& out) {
  return derive_title(dump, first_argument.substr(0, first_argument.rfind('.')),
                      bank_name, out);
}

std::string derive_bank_title(byte_span dump, std::string_view first_argument,
                              output_channels& out) {
  return derive_bank_title(dump, first_argument, {}, out);
}

std::string_view folder_name(std::string_view path) {
  std::size_t end = path.size();
  while (end > 0 && is_separator(path[end - 1])) --end;
  if (end == 0) return path;
  std::size_t start = end;
  while (start > 0 && !is_separator(path[start - 1])) --start;
  return path.substr(start, end - start);
}

std::string derive_folder_title(byte_span dump, std::string_view folder_path,
                                std::string_view bank_name,
                                output_channels& out) {
  return derive_title(dump, folder_name(folder_path), bank_name, out);
}

}  // namespace velqora
