// Every MIDNAM document among the end-to-end expectations, read as a reader
// would: well-formed UTF-8 XML with the 128 programs.
#include <gtest/gtest.h>

#include <filesystem>

#include "writers/formats.h"
#include "midnam_parse.h"
#include "read_file.h"

namespace velqora {
namespace {

namespace fs = std::filesystem;

TEST(GoldenMidnam, EveryExpectedDocumentParses) {
  std::size_t documents = 0;
  for (const auto& entry : fs::recursive_directory_iterator(
           fs::path(VELQORA_SOURCE_DIR) / "tests" / "golden")) {
    if (!entry.is_regular_file() ||
        format_of(entry.path().string()).name != "midnam") {
      continue;
    }
    // Files a case sets up beside the dump are no output of the program.
    if (entry.path().parent_path().filename() != "expect") continue;
    const auto reading =
        testing::parse_midnam(testing::read_file(entry.path()));
    ASSERT_TRUE(reading.has_value()) << entry.path();
    EXPECT_EQ(reading->patches.size(), 128u) << entry.path();
    EXPECT_FALSE(reading->author.empty()) << entry.path();
    ++documents;
  }
  EXPECT_GE(documents, 3u);
}

}  // namespace
}  // namespace velqora
