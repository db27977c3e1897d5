// Every names file among the end-to-end expectations, read as its reader
// would, with real parsers: the XML well-formed in its declared encoding,
// the JSON valid, the gzip whole, and the 128 programs where the format
// holds programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "names_file_reading.h"
#include "read_file.h"
#include "writers/formats.h"

namespace velqora {
namespace {

namespace fs = std::filesystem;

// The format of an expected names file: the one its extension chooses, or
// Domino's for an .xml (no other format is written under that name). The
// set-up files hold no names; their own tests read them.
std::string_view format_of_expected(const fs::path& path) {
  const names_format& format = format_of(path.string());
  if (format.writes_setup) return "";
  const std::string_view chosen = format.name;
  if (chosen != "ins") return chosen;
  return path.extension() == ".xml" ? "domino" : "";
}

TEST(GoldenOutputs, EveryExpectedNamesFileParses) {
  std::set<std::string_view> formats_seen;
  for (const auto& entry : fs::recursive_directory_iterator(
           fs::path(VELQORA_SOURCE_DIR) / "tests" / "golden")) {
    // Files a case sets up beside the dump are no output of the program.
    if (!entry.is_regular_file() ||
        entry.path().parent_path().filename() != "expect") {
      continue;
    }
    const std::string_view format = format_of_expected(entry.path());
    if (format.empty()) continue;
    const auto reading =
        testing::read_names_file(format, testing::read_file(entry.path()));
    ASSERT_TRUE(reading.has_value()) << entry.path();
    if (format != "cubase-drums" && format != "pitchlist") {
      EXPECT_EQ(reading->programs.size(), 128u) << entry.path();
    }
    formats_seen.insert(format);
  }
  EXPECT_EQ(formats_seen, (std::set<std::string_view>{
                              "midnam", "reabank", "cubase-drums", "pitchlist",
                              "domino", "muse", "rosegarden", "json"}));
}

}  // namespace
}  // namespace velqora
