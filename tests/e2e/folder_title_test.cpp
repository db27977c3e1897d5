// A folder that gives no title is titled by its own name, in every names
// format: the real program on a game folder under a parent whose name holds
// a "." writes, byte for byte, the file it writes for the same folder named
// alone, and --list prints the same.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>

#include "dump_builder.h"
#include "golden_case.h"
#include "read_file.h"
#include "writers/formats.h"

namespace velqora::golden {
namespace {

const fs::path golden_root = VELQORA_GOLDEN_DIR;

// The folder's set-up starts with a reset, so no display text titles it.
golden_case folder_case(const std::string& folder,
                        std::vector<std::string> args) {
  std::string error;
  const auto files = dump_builder::compile_game_script(
      testing::read_file(golden_root / "dumps" / "folder_loose_xmidi.dump"),
      error);
  EXPECT_TRUE(files) << error;
  golden_case c;
  c.args = std::move(args);
  c.setup_dirs.push_back(folder);
  if (files) {
    for (const auto& [name, bytes] : *files) {
      c.setup_files[folder + "/" + name] =
          std::string(bytes.begin(), bytes.end());
    }
  }
  return c;
}

class FolderTitle : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velqora-folder-title-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  int runs_ = 0;
};

TEST_F(FolderTitle, IsTheFolderOwnNameInEveryFormat) {
  for (const names_format& format : names_formats()) {
    if (format.writes_setup) continue;
    SCOPED_TRACE(std::string(format.name));
    const std::string out = "out." + std::string(format.extension);
    auto args = std::vector<std::string>{"--format", std::string(format.name)};
    const run_result dotted = [&] {
      auto a = args;
      a.push_back("old.saves/KYRANDIA/");
      a.push_back(out);
      return run_case(folder_case("old.saves/KYRANDIA", a),
                      {VELQORA_BINARY, {"velqora"}},
                      root_ / (std::string(format.name) + "-dotted"));
    }();
    const run_result alone = [&] {
      auto a = args;
      a.push_back("KYRANDIA");
      a.push_back(out);
      return run_case(folder_case("KYRANDIA", a), {VELQORA_BINARY, {"velqora"}},
                      root_ / (std::string(format.name) + "-alone"));
    }();
    ASSERT_EQ(dotted.status, 0) << dotted.stdout_text;
    ASSERT_EQ(alone.status, 0) << alone.stdout_text;
    ASSERT_TRUE(dotted.files.count(out));
    EXPECT_EQ(dotted.files.at(out), alone.files.at(out));
    EXPECT_NE(dotted.files.at("log.txt").find("\n[KYRANDIA]\r\n"),
              std::string::npos);
  }
}

TEST_F(FolderTitle, ListsTheFolderOwnName) {
  const auto list = [&](const std::string& folder, const std::string& typed) {
    return run_case(folder_case(folder, {"--list", typed}),
                    {VELQORA_BINARY, {"velqora"}},
                    root_ / std::to_string(runs_++));
  };
  const run_result dotted = list("old.saves/KYRANDIA", "old.saves/KYRANDIA");
  const run_result alone = list("KYRANDIA", "KYRANDIA");
  EXPECT_EQ(dotted.status, 0);
  EXPECT_EQ(dotted.stdout_text, alone.stdout_text);
  EXPECT_EQ(dotted.stdout_text.rfind("Title: KYRANDIA\n", 0), 0u)
      << dotted.stdout_text;
}

}  // namespace
}  // namespace velqora::golden
