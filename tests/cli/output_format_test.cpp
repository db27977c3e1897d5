/*
 * Checks that format_of picks the output format from the last extension of the file name, whatever
 * its case, and falls back to ins for no extension or an unknown one.
 */
#include <gtest/gtest.h>

#include <string>

#include "cli/output_path.h"

namespace velqora {
namespace {

TEST(FormatOf, FollowsTheFileNamesExtensionInAnyCase) {
  // The extension must match whole, so \"midnams\" is ins. Both kinds of slash end a folder's
  // name.
  const std::pair<std::string, output_format> cases[] = {
      {"bank", output_format::ins},
      {"bank.ins", output_format::ins},
      {"bank.INS", output_format::ins},
      {"bank.txt", output_format::ins},
      {"bank.midnam", output_format::midnam},
      {"Bank.MidNam", output_format::midnam},
      {"out/bank.reabank", output_format::reabank},
      {"bank.REABANK", output_format::reabank},
      {"bank.midnam.ins", output_format::ins},
      {"bank.midnams", output_format::ins},
      {".midnam", output_format::midnam},
      // A "." in a folder's name is no extension of the file.
      {"x.midnam/bank", output_format::ins},
      {"x.reabank\\bank", output_format::ins},
  };
  for (const auto& [path, format] : cases) {
    EXPECT_EQ(format_of(path), format) << path;
  }
}

}  // namespace
}  // namespace velqora
