#include "cli/output_path.h"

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

}  // namespace

std::optional<output_file> resolve_output_path(std::string_view second_argument,
                                               const names_format& format,
                                               console_log& out) {
  std::string path(second_argument);
  if (path.find('.') == std::string::npos) {
    out.log("No extension given for output " + std::string(format.shown) +
            " file.\nAdding " + std::string(format.extension) +
            " extension...\n");
    path += format.extension;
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
