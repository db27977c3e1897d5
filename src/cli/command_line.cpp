/*
 * Turns the argument vector into a single request in one pass from left to right. Options only set
 * flags; the request is chosen after the loop, from those flags and the number of arguments, and
 * stays `usage` when no case fits. The views in the result point into `argv`, which must outlive
 * it.
 */
#include "cli/command_line.h"

#include <vector>

namespace velqora {

command_line parse_command_line(int argc, const char* const* argv) {
  command_line line;
  std::vector<std::string_view> arguments;
  bool help = false;
  bool version = false;
  bool list = false;
  bool songs = false;
  bool options_ended = false;
  constexpr std::string_view format_option = "--format";
  for (int i = 1; i < argc; ++i) {
    // A null entry becomes an empty word, which is too short for an option and so counts as an
    // argument.
    const std::string_view word = argv[i] != nullptr ? argv[i] : "";
    // A lone "-" is a name, as most tools take it.
    const bool is_option = !options_ended && arguments.empty() &&
                           word.size() > 1 && word[0] == '-';
    if (!is_option) {
      arguments.push_back(word);
    } else if (word == "--") {
      options_ended = true;
    } else if (word == "--drums") {
      line.drums = true;
    } else if (word == "--device-names") {
      line.device_names = true;
    } else if (word == "--list") {
      list = true;
    } else if (word == "--songs") {
      songs = true;
    } else if (word == format_option) {
      if (i + 1 >= argc || argv[i + 1] == nullptr) {
        line.unknown_option = word;
        // Leaves with `what` still `usage`, even when --help came earlier.
        return line;
      }
      line.format = argv[++i];
      line.format_given = true;
    } else if (word.starts_with(format_option) &&
               word[format_option.size()] == '=') {
      // The branch above took the bare option, so the index tested is in range. "--format=" gives
      // an empty name with `format_given` true, unlike no option at all.
      line.format = word.substr(format_option.size() + 1);
      line.format_given = true;
    } else if (word == "--help" || word == "-h") {
      help = true;
    } else if (word == "--version") {
      version = true;
    } else {
      line.unknown_option = word;
      return line;
    }
  }
  // Help wins over version, and both ignore the arguments.
  if (help) {
    line.what = command_line::request::help;
  } else if (version) {
    line.what = command_line::request::version;
  } else if (list && !songs && arguments.size() == 1) {
    line.what = command_line::request::list;
    line.input = arguments[0];
  } else if (!list && arguments.size() == 2) {
    // --list together with --songs reaches neither case.
    line.what =
        songs ? command_line::request::songs : command_line::request::convert;
    line.input = arguments[0];
    line.output = arguments[1];
  }
  return line;
}

}  // namespace velqora
