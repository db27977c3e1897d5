#ifndef VELQORA_CLI_COMMAND_LINE_H_
#define VELQORA_CLI_COMMAND_LINE_H_

#include <string_view>

namespace velqora {

// What the command line asks for. Options come before the two arguments;
// "--" ends them, so that a file whose name starts with "-" can be named.
struct command_line {
  enum class request { convert, help, version, usage };

  request what = request::usage;
  // --drums: the fuller instrument definition, with the rhythm part.
  bool drums = false;
  std::string_view input;
  std::string_view output;
  // The option that made the request a usage error, if one did.
  std::string_view unknown_option;
};

command_line parse_command_line(int argc, const char* const* argv);

}  // namespace velqora

#endif  // VELQORA_CLI_COMMAND_LINE_H_
