/*
 * Writes patch scripts from sample banks, splits them into CRLF lines and compares lines by
 * position. The first test fixes the whole header and samples the program list; the second varies
 * only the title, to show how text is reduced to ASCII.
 */
#include "writers/cubase.h"

#include <gtest/gtest.h>

#include <string>

#include "sample_bank.h"

namespace velqora {
namespace {

using testing::crlf_lines;

TEST(WriteCubaseScript, TheHeaderOneGroupAndEveryProgram) {
  bank names = testing::power_on_bank("My Title Text    ");
  testing::set_memory_patch(names, 1, 0, "Lead 1    ");
  testing::set_memory_patch(names, 2, 63, "");
  const auto lines = crlf_lines(write_cubase_script(names));
  ASSERT_EQ(lines.size(), 13u + 128u + 1u);
  const std::vector<std::string> head = {
      "[cubase parse file]",
      "[parser version 0001]",
      "[creators first name]Velqora",
      "[creators last name]",
      "[device manufacturer]Roland",
      "[device name]MT-32: My Title Text",
      "[script name]MT-32: My Title Text",
      "[script version]version 1.00",
      "",
      "[define patchnames]",
      "",
      "[mode] My Title Text",
      "[g1] My Title Text",
  };
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 13), head);
  EXPECT_EQ(lines[13], "[p2, 0, 0, 0] AcouPiano1");
  EXPECT_EQ(lines[14], "[p2, 1, 0, 0] Lead 1");
  // An empty name is replaced by its memory slot counted from 1, so timbre 63 shows as M64.
  EXPECT_EQ(lines[15], "[p2, 2, 0, 0] (M64 empty)");
  EXPECT_EQ(lines[140], "[p2, 127, 0, 0] JungleTune");
  EXPECT_EQ(lines[141], "[end]");
}

// Cubase takes plain ASCII: one "?" a character beyond it, whatever its
// length in bytes.
TEST(WriteCubaseScript, EveryCharacterBeyondAsciiIsOneQuestionMark) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "untitled"},
      {"Caf\xe9", "Caf?"},                   // Windows-1252
      {"Caf\xc3\xa9", "Caf?"},               // UTF-8
      {"\xe6\x97\xa5\xe6\x9c\xac.", "??."},  // three bytes each
      {"\xf0\x9f\x8e\xb9 x", "? x"},         // four bytes
      {"A\x01\x7f"
       "B",
       "A??B"},  // control bytes
  };
  for (const auto& [title, shown] : cases) {
    const auto lines =
        crlf_lines(write_cubase_script(testing::power_on_bank(title)));
    // The header must keep its length even for an empty title or one with control bytes, since the
    // title is looked up by line number.
    ASSERT_EQ(lines.size(), 142u) << title;
    EXPECT_EQ(lines[11], "[mode] " + shown) << title;
    EXPECT_EQ(lines[5], "[device name]MT-32: " + shown) << title;
  }
}

}  // namespace
}  // namespace velqora
