// Every MIDNAM document among the end-to-end expectations, read as a reader
// would: well-formed UTF-8 XML with the 128 programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "midnam_parse.h"

namespace velqora {
namespace {

namespace fs = std::filesystem;

bool is_midnam(const fs::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return extension == ".midnam";
}

TEST(GoldenMidnam, EveryExpectedDocumentParses) {
  std::size_t documents = 0;
  for (const auto& entry : fs::recursive_directory_iterator(
           fs::path(VELQORA_SOURCE_DIR) / "tests" / "golden")) {
    if (!entry.is_regular_file() || !is_midnam(entry.path())) continue;
    // Files a case sets up beside the dump are no output of the program.
    if (entry.path().parent_path().filename() != "expect") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const auto reading = testing::parse_midnam(text.str());
    ASSERT_TRUE(reading.has_value()) << entry.path();
    EXPECT_EQ(reading->patches.size(), 128u) << entry.path();
    EXPECT_FALSE(reading->author.empty()) << entry.path();
    ++documents;
  }
  EXPECT_GE(documents, 3u);
}

}  // namespace
}  // namespace velqora
