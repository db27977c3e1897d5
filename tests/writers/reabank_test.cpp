/*
 * Checks the REAPER bank text: a heading line with the title, then the programs in order, so
 * program k stands on line k + 1.
 */
#include "writers/reabank.h"

#include <gtest/gtest.h>

#include <string>

#include "sample_bank.h"

namespace velqora {
namespace {

using testing::crlf_lines;

TEST(WriteReaperBank, ABankLineThenOneLinePerProgram) {
  bank names = testing::power_on_bank("My Title Text    ");
  testing::set_memory_patch(names, 1, 0, "Lead 1    ");
  testing::set_memory_patch(names, 2, 63, "");
  const auto lines = crlf_lines(write_reaper_bank(names));
  ASSERT_EQ(lines.size(), 129u);
  EXPECT_EQ(lines[0], "Bank 0 0 My Title Text");
  EXPECT_EQ(lines[1], "0 AcouPiano1");
  EXPECT_EQ(lines[2], "1 Lead 1");
  EXPECT_EQ(lines[3], "2 (M64 empty)");
  EXPECT_EQ(lines[128], "127 JungleTune");
}

TEST(WriteReaperBank, TitlesAReaderCanShow) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "Bank 0 0 untitled"},
      {"A\x01 & B", "Bank 0 0 A? & B"},
      {"Caf\xe9", "Bank 0 0 Caf\xc3\xa9"},
  };
  for (const auto& [title, line] : cases) {
    const auto lines =
        crlf_lines(write_reaper_bank(testing::power_on_bank(title)));
    ASSERT_EQ(lines.size(), 129u);
    EXPECT_EQ(lines[0], line);
  }
}

}  // namespace
}  // namespace velqora
