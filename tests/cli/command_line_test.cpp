/*
 * Checks parse_command_line against a table of word lists, comparing all five fields of each
 * result with the expected ones. The rows fix the grammar: options are read up to "--" or the
 * first word that is no option, and then exactly two arguments must follow, unless help or version
 * was asked for. One loop builds argv, parses it and checks it for each row, so a new rule needs
 * only a new row.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velqora {
namespace {

using request = command_line::request;

struct line_case {
  std::vector<const char*> words;  // after the program name
  // A line that ends in usage leaves input and output empty, even if an argument was given:
  // --songs with only "game" does not keep "game".
  request what;
  // Stays true when --drums was read before the line turned out to be usage or help.
  bool drums;
  std::string input;
  std::string output;
  // The rejected word as typed, dashes included. It is empty when usage has another cause, such as
  // a wrong number of arguments or --songs together with --list.
  std::string unknown;
};

TEST(ParseCommandLine, OptionsComeBeforeTheTwoArguments) {
  const line_case cases[] = {
      {{"dump", "bank"}, request::convert, false, "dump", "bank", ""},
      {{"--drums", "dump", "bank"}, request::convert, true, "dump", "bank", ""},
      {{"--", "-dump", "bank"}, request::convert, false, "-dump", "bank", ""},
      {{"--drums", "--", "--", "bank"},
       request::convert,
       true,
       "--",
       "bank",
       ""},
      {{"-", "bank"}, request::convert, false, "-", "bank", ""},
      // After the first argument every word is an argument.
      {{"dump", "--drums"}, request::convert, false, "dump", "--drums", ""},
      {{"dump", "bank", "--drums"}, request::usage, false, "", "", ""},
      {{"--drums", "dump"}, request::usage, true, "", "", ""},
      {{"--bass", "dump", "bank"}, request::usage, false, "", "", "--bass"},
      {{"-d", "dump", "bank"}, request::usage, false, "", "", "-d"},
      {{"--help", "dump", "bank"}, request::help, false, "", "", ""},
      {{"--drums", "-h"}, request::help, true, "", "", ""},
      {{"--version"}, request::version, false, "", "", ""},
      {{"--songs", "game", "music"},
       request::songs,
       false,
       "game",
       "music",
       ""},
      {{"--drums", "--songs", "--", "-game", "music"},
       request::songs,
       true,
       "-game",
       "music",
       ""},
      {{"--songs", "game"}, request::usage, false, "", "", ""},
      {{"--songs", "--list", "game", "music"},
       request::usage,
       false,
       "",
       "",
       ""},
      {{"--list", "--songs", "game"}, request::usage, false, "", "", ""},
      {{}, request::usage, false, "", "", ""},
  };
  for (const auto& c : cases) {
    // The parser expects the program name first, so the row with no words gives argc 1, not 0.
    std::vector<const char*> argv = {"velqora"};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    std::string shown;
    for (const char* w : c.words) shown += std::string(w) + " ";
    const command_line line =
        parse_command_line(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(line.what, c.what) << shown;
    EXPECT_EQ(line.drums, c.drums) << shown;
    EXPECT_EQ(line.input, c.input) << shown;
    EXPECT_EQ(line.output, c.output) << shown;
    EXPECT_EQ(line.unknown_option, c.unknown) << shown;
  }
}

}  // namespace
}  // namespace velqora
