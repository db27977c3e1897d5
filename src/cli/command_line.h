#ifndef VELQORA_CLI_COMMAND_LINE_H_
#define VELQORA_CLI_COMMAND_LINE_H_

#include <string_view>

namespace velqora {

// What the command line asks for. Options come before the arguments; "--"
// ends them, so that a file whose name starts with "-" can be named.
struct command_line {
  enum class request { convert, list, songs, help, version, usage };

  request what = request::usage;
  // --drums: the fuller instrument definition, with the rhythm part.
  bool drums = false;
  // --device-names: the plain instrument definition of a raw dump with the
  // device's names, as every other file has them, not the classic reading.
  bool device_names = false;
  // --format NAME (or --format=NAME), as given; empty when the output name's
  // extension chooses.
  std::string_view format;
  bool format_given = false;
  std::string_view input;
  std::string_view output;
  // The option that made the request a usage error, if one did: an unknown
  // one, or --format without its name.
  std::string_view unknown_option;
};

// "syxfile insfile" converts; "--list syxfile" lists; "--songs input folder"
// writes the input's songs into the folder (`output`).
command_line parse_command_line(int argc, const char* const* argv);

}  // namespace velqora

#endif  // VELQORA_CLI_COMMAND_LINE_H_
