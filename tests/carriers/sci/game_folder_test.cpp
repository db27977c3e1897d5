#include "carriers/sci/game_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "carriers/sierra_patches.h"
#include "compiled_script.h"
#include "dump_builder.h"
#include "memory_files.h"
#include "read_file.h"

namespace velqora {
namespace {

namespace fs = std::filesystem;

// The classic patch every example game holds, as its own script.
const std::string patch_content = R"(
sierra no-header
after-text "   Have a nice day  "
before-text "   Sierra On-Line   "
patches 1-48 patch:2:0:24 patch:2:1:24 patch:1:10:24*46
timbres timbre:Castle timbre:Dragon
patches 49-96 patch:0:5:24*48
)";

testing::memory_files folder_of(const std::string& script) {
  std::string error;
  auto files = dump_builder::compile_game_script(script, error);
  EXPECT_TRUE(files.has_value()) << error << "\n" << script;
  std::map<std::string, std::vector<std::uint8_t>> named;
  if (files) {
    for (auto& [name, bytes] : *files) named[name] = std::move(bytes);
  }
  return testing::memory_files(std::move(named));
}

struct found_case {
  std::string game;   // the lines after "game"
  std::string where;  // where the set-up is said to be found
  bool volume_read = true;
};

// Every generation and every method it stores patches with: the patch is
// found where the engine would find it, unpacked to the bytes the plain
// patch script gives, and of the volumes only its own data are read.
TEST(FindGameSetup, FindsPatchOneInEveryGenerationAndMethod) {
  const auto patch = testing::compiled(patch_content);
  const found_case cases[] = {
      {"sci0\npatch-method lzw\nfiller 3", "patch 1 in RESOURCE.001 (LZW)"},
      {"sci0\npatch-method huffman\nfiller 2",
       "patch 1 in RESOURCE.001 (Huffman)"},
      {"sci0\npatch-method stored", "patch 1 in RESOURCE.001"},
      {"sci01\npatch-method huffman", "patch 1 in RESOURCE.001 (Huffman)"},
      {"sci1-early\npatch-method huffman\nfiller 2",
       "patch 1 in RESOURCE.000 (Huffman)"},
      {"sci1-early\npatch-method lzw1\nfiller 2",
       "patch 1 in RESOURCE.000 (LZW1)"},
      {"sci1-middle\npatch-method lzw1\npatch-volume 2\nfiller 1",
       "patch 1 in RESOURCE.002 (LZW1)"},
      {"sci1-middle\npatch-method huffman",
       "patch 1 in RESOURCE.000 (Huffman)"},
      {"kq5-fmtowns\npatch-method lzw1\nfiller 4",
       "patch 1 in RESOURCE.000 (LZW1)"},
      {"sci1-late\npatch-method lzw1\nfiller 5",
       "patch 1 in RESOURCE.000 (LZW1)"},
      {"sci1-late\npatch-method huffman\npatch-volume 1",
       "patch 1 in RESOURCE.001 (Huffman)"},
      {"sci11\npatch-method dcl\nfiller 3", "patch 1 in RESOURCE.000 (DCL)"},
      {"sci11\npatch-method dcl ascii dict=4", "patch 1 in RESOURCE.000 (DCL)"},
      {"sci11\npatch-method dcl dict=5\nfiller 1",
       "patch 1 in RESOURCE.000 (DCL)"},
      {"sci11\npatch-method lzw1", "patch 1 in RESOURCE.000 (LZW1)"},
      {"sci11\npatch-method stored\nnames lower", "patch 1 in resource.000"},
      {"sci2\npatch-method stac\nfiller 2",
       "patch 1 in RESOURCE.000 (STACpack)"},
      {"sci2\npatch-method stored", "patch 1 in RESOURCE.000"},
      {"sci21\npatch-method stac\nfiller 2",
       "patch 1 in RESSCI.001 (STACpack)"},
      {"sci21\npatch-method stored\npatch-volume 2", "patch 1 in RESSCI.002"},
      {"sci0\nexternal patch.001", "patch.001", false},
      {"sci1-late\nexternal 1.pat type=09 extra=3", "1.pat", false},
      {"sci11\nexternal patch.001\nexternal 1.pat extra=1", "1.pat", false},
  };
  for (const found_case& c : cases) {
    auto files = folder_of("game " + c.game + patch_content);
    const auto found = find_game_setup(files);
    const auto* setup = std::get_if<game_setup>(&found);
    ASSERT_NE(setup, nullptr) << c.game;
    EXPECT_EQ(setup->where, c.where) << c.game;
    EXPECT_EQ(setup->bytes, patch) << c.game;
    // The map whole, then one header and the patch's own data.
    std::size_t volumes = 0;
    for (const auto& [name, read] : files.bytes_read) {
      if (name.find("MAP") == std::string::npos &&
          name.find("map") == std::string::npos && name != setup->file) {
        volumes += read;
      }
    }
    EXPECT_LE(volumes, 10u * 13u) << c.game << ": views' headers at most";
    if (c.volume_read) {
      EXPECT_LE(files.bytes_read[setup->file], patch.size() + 13) << c.game;
    }
  }
}

// The example games of the end-to-end cases, but the damaged ones.
TEST(FindGameSetup, EveryExampleGameHasASetUp) {
  const fs::path dumps = fs::path(VELQORA_SOURCE_DIR) / "tests/golden/dumps";
  std::size_t games = 0;
  for (const auto& entry : fs::directory_iterator(dumps)) {
    const std::string script = testing::read_file(entry.path());
    if (!dump_builder::is_game_script(script) ||
        entry.path().filename().string().starts_with("game_bad")) {
      continue;
    }
    auto files = folder_of(script);
    const auto found = find_game_setup(files);
    ASSERT_TRUE(std::holds_alternative<game_setup>(found)) << entry.path();
    ++games;
  }
  EXPECT_GE(games, 10u);
}

struct refused_case {
  std::string game;
  std::string reason;
};

// Damaged, cut and hostile folders: a refusal that says what is wrong, never
// a read past what a file holds.
TEST(FindGameSetup, RefusesDamagedFolders) {
  const refused_case cases[] = {
      {"sci0\nbytes RESOURCE.MAP 00 01 02 03 04",
       "RESOURCE.MAP: its layout is none of the SCI resource maps"},
      {"sci1-late\nmap-volume 5",
       "RESOURCE.MAP puts patch 1 in RESOURCE.005, which the folder does not "
       "have"},
      {"sci1-late\nmap-offset 900000",
       "patch 1: the map points past the end of RESOURCE.000"},
      {"sci0\nfiller 1\nmap-offset 3",
       "patch 1: the map points at no header of it in RESOURCE.001"},
      {"sci0\npatch-method lzw\ntruncate RESOURCE.001 300",
       "patch 1: its data run past the end of RESOURCE.001"},
      {"sci11\npatch-method dcl\ndeclared-size 9000",
       "patch 1 in RESOURCE.000 cannot be unpacked: "},
      {"sci11\nmethod-number 5",
       "patch 1 in RESOURCE.000 is stored with method 5, which no MT-32 patch "
       "uses"},
      {"sci2\npatch-method stac\ndeclared-size 2000000",
       "patch 1: its header in RESOURCE.000 declares more bytes than any "
       "resource holds"},
  };
  for (const refused_case& c : cases) {
    auto files = folder_of("game " + c.game + patch_content);
    const auto found = find_game_setup(files);
    const auto* refusal = std::get_if<carrier_refusal>(&found);
    ASSERT_NE(refusal, nullptr) << c.game;
    EXPECT_TRUE(refusal->reason.starts_with(c.reason)) << c.game << "\n"
                                                       << refusal->reason;
  }
}

TEST(FindGameSetup, AFolderWithoutASetUpHasNone) {
  for (const std::string script : {"game sci0\n", "game sci11\nfiller 3\n",
                                   "game sci0\nbytes README 41\n"}) {
    auto files = folder_of(script);
    EXPECT_TRUE(std::holds_alternative<no_game_setup>(find_game_setup(files)))
        << script;
  }
  testing::memory_files empty({});
  EXPECT_TRUE(std::holds_alternative<no_game_setup>(find_game_setup(empty)));
}

}  // namespace
}  // namespace velqora
