#include "cli/output_path.h"

#include <cctype>
#include <cerrno>

#include "cli/file_names.h"
#include "cli/load_dump.h"
#include "cli/new_file.h"

namespace velqora {
namespace {

// `shown` is how the refusal names the file: the argument as typed, with
// ".INS" after it when the program added that.
std::nullopt_t refuse_existing(std::string_view shown, console_log& out) {
  const std::string before = "\nFile \"";
  const std::string after = "\" already exists.\nAborting...";
  out.print(before + std::string(shown) + after + "\n");
  out.log(before + logged_name(shown) + after);
  return std::nullopt;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

output_format format_of(std::string_view path) {
  // Both separators count on every platform: a "." in a folder's name is no
  // extension of the file.
  const std::size_t name_start = path.find_last_of("/\\");
  const std::string_view name =
      name_start == std::string_view::npos ? path : path.substr(name_start + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return output_format::ins;
  const std::string_view extension = name.substr(dot);
  if (equal_ignoring_case(extension, ".midnam")) return output_format::midnam;
  if (equal_ignoring_case(extension, ".reabank")) return output_format::reabank;
  return output_format::ins;
}

std::optional<output_file> resolve_output_path(std::string_view second_argument,
                                               console_log& out) {
  std::string path(second_argument);
  if (path.find('.') == std::string::npos) {
    out.log(
        "No extension given for output INS file.\n"
        "Adding .INS extension...\n");
    path += ".INS";
  }
  if (open_for_reading(path)) return refuse_existing(path, out);

  // Exclusive creation: a file that appears after the probe above is still
  // never overwritten.
  file_handle stream = create_new_file(path);
  if (!stream) {
    if (errno == EEXIST) return refuse_existing(path, out);
    out.error_naming("Cannot create \"", path, "\": " + system_reason() + "\n");
    return std::nullopt;
  }
  return output_file{std::move(path), std::move(stream)};
}

}  // namespace velqora
