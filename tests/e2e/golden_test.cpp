// End-to-end cases: the real program in a fresh folder, its standard output,
// standard error, exit status and every file it leaves compared byte for
// byte with the case's folder under golden/.
//
// VELQORA_UPDATE_GOLDEN=1 writes what the program does into the case folders
// instead of comparing: for a new case, to be read line by line before it is
// committed.
//
// The same cases check the Windows build under Wine:
//   VELQORA_TEST_PLATFORM=windows    runs the cases for Windows, and expects
//                                    CR LF line ends on the console, as a
//                                    Windows console program writes them;
//   VELQORA_TEST_COMMAND="wine cmd /c velqora"
//                                    the words that start the program, in
//                                    place of the Linux build run as velqora.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "golden_case.h"

namespace velqora::golden {
namespace {

const fs::path golden_root = VELQORA_GOLDEN_DIR;

std::string platform() {
  const char* name = std::getenv("VELQORA_TEST_PLATFORM");
  return name != nullptr ? name : "linux";
}

program_command command() {
  const char* words = std::getenv("VELQORA_TEST_COMMAND");
  if (words == nullptr) {
    // Named as a user types it, so that the usage line reads the same
    // wherever the build lives.
    return {VELQORA_BINARY, {"velqora"}};
  }
  program_command split;
  std::istringstream in(words);
  for (std::string word; in >> word;) split.words.push_back(word);
  if (!split.words.empty()) split.file = split.words.front();
  return split;
}

// A console program on Windows writes "\r\n" for each "\n".
std::string console_text(const std::string& text) {
  if (platform() != "windows") return text;
  std::string out;
  for (char ch : text) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(golden_root)) {
    if (fs::exists(entry.path() / "case.txt")) {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The inverse of console_text: what the case folder holds.
std::string stored_text(const std::string& text) {
  if (platform() != "windows") return text;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

void update(const golden_case& c, const run_result& r) {
  const fs::path folder = golden_root / c.name;
  write_file(folder / "stdout", stored_text(r.stdout_text));
  fs::remove(folder / "stderr");
  if (!r.stderr_text.empty()) {
    write_file(folder / "stderr", stored_text(r.stderr_text));
  }
  fs::remove_all(folder / "expect");
  for (const auto& [path, bytes] : r.files) {
    const auto setup = c.setup_files.find(path);
    if (setup == c.setup_files.end() || setup->second != bytes) {
      write_file(folder / "expect" / path, bytes);
    }
  }
}

class GoldenTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenTest, MatchesByteForByte) {
  std::string error;
  const auto c = load_case(golden_root, GetParam(), error);
  ASSERT_TRUE(c) << GetParam() << ": " << error;
  SCOPED_TRACE(c->note);
  if (!c->platform.empty() && c->platform != platform()) {
    GTEST_SKIP() << "for " << c->platform << " only";
  }

  char pattern[] = "/tmp/velqora-golden-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  const run_result r = run_case(*c, command(), root / "work");

  if (std::getenv("VELQORA_UPDATE_GOLDEN") != nullptr) {
    update(*c, r);
  } else {
    EXPECT_EQ(r.status, c->status);
    EXPECT_EQ(r.stdout_text, console_text(c->stdout_text));
    EXPECT_EQ(r.stderr_text, console_text(c->stderr_text));
    std::map<std::string, std::string> expected = c->setup_files;
    for (const auto& [path, bytes] : c->expected_files) expected[path] = bytes;
    for (const auto& [path, bytes] : expected) {
      const auto found = r.files.find(path);
      if (found == r.files.end()) {
        ADD_FAILURE() << "missing file " << path;
      } else {
        EXPECT_EQ(found->second, bytes) << "in file " << path;
      }
    }
    for (const auto& [path, bytes] : r.files) {
      EXPECT_TRUE(expected.count(path)) << "unexpected file " << path;
    }
  }
  fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenTest, ::testing::ValuesIn(case_names()),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& ch : name) {
                             if (!std::isalnum(
                                     static_cast<unsigned char>(ch))) {
                               ch = '_';
                             }
                           }
                           return name;
                         });

}  // namespace
}  // namespace velqora::golden
