#ifndef VELQORA_CLI_HELP_TEXT_H_
#define VELQORA_CLI_HELP_TEXT_H_

#include <string>
#include <string_view>

namespace velqora {

// "usage:  <program>  syxfile  insfile", the line every wrong command line
// ends with.
std::string usage_line(std::string_view program);

// --help: the usage, the arguments, every format of the table and the
// options.
std::string help_text(std::string_view program);

}  // namespace velqora

#endif  // VELQORA_CLI_HELP_TEXT_H_
