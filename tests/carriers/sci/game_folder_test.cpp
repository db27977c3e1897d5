#include "carriers/sci/game_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "carriers/input_carrier.h"
#include "carriers/sierra_patches.h"
#include "compiled_script.h"
#include "dump_builder.h"
#include "memory_files.h"
#include "read_file.h"
#include "recording_channels.h"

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

// The generations and the ways each stores a resource: every pairing must
// give patch 1's bytes back.
struct generation_methods {
  std::string game;
  std::vector<std::string> methods;  // patch-method lines
  std::string volume;                // where patch 1 is
};

TEST(FindGameSetup, FindsPatchOneInEveryGenerationUnderEveryMethod) {
  const auto patch = testing::compiled(patch_content);
  const generation_methods generations[] = {
      {"sci0", {"stored", "lzw", "huffman"}, "RESOURCE.001"},
      {"sci01", {"stored", "lzw", "huffman"}, "RESOURCE.001"},
      {"sci1-early", {"stored", "huffman", "lzw1"}, "RESOURCE.000"},
      {"sci1-middle", {"stored", "huffman", "lzw1"}, "RESOURCE.000"},
      {"kq5-fmtowns", {"stored", "huffman", "lzw1"}, "RESOURCE.000"},
      {"sci1-late", {"stored", "huffman", "lzw1"}, "RESOURCE.000"},
      {"sci11",
       {"stored", "huffman", "lzw1", "dcl", "dcl dict=4", "dcl dict=5",
        "dcl ascii", "dcl ascii dict=4"},
       "RESOURCE.000"},
      {"sci2", {"stored", "stac"}, "RESOURCE.000"},
      {"sci21", {"stored", "stac"}, "RESSCI.001"},
  };
  for (const generation_methods& g : generations) {
    for (const std::string& method : g.methods) {
      // Views before the patch, packed as the generation packs them, so
      // that the reading of the methods' meaning has something to go by.
      const std::string game = "game " + g.game + "\npatch-method " + method +
                               "\nfiller 3\n" + patch_content;
      auto files = folder_of(game);
      const auto found = find_game_setup(files);
      const auto* setup = std::get_if<game_setup>(&found);
      ASSERT_NE(setup, nullptr) << game;
      EXPECT_TRUE(setup->where.starts_with("patch 1 in " + g.volume)) << game;
      EXPECT_EQ(setup->bytes, patch) << game;
      // The map whole, a few views' headers, then patch 1's header and
      // data: never the rest of a volume.
      EXPECT_LE(files.bytes_read[setup->file], patch.size() + 13 + 10 * 13)
          << game;
    }
  }
}

struct found_case {
  std::string game;   // the lines after "game"
  std::string where;  // where the set-up is said to be found
};

// Which volume, which file and which name: the engine's choices.
TEST(FindGameSetup, FindsTheSetUpWhereTheEngineLooks) {
  const auto patch = testing::compiled(patch_content);
  const found_case cases[] = {
      {"sci1-middle\npatch-method lzw1\npatch-volume 2\nfiller 1",
       "patch 1 in RESOURCE.002 (LZW1)"},
      {"sci1-late\npatch-method huffman\npatch-volume 1",
       "patch 1 in RESOURCE.001 (Huffman)"},
      {"sci11\npatch-method stored\nnames lower", "patch 1 in resource.000"},
      {"sci21\npatch-method stored\npatch-volume 2", "patch 1 in RESSCI.002"},
      {"sci0\nexternal patch.001", "patch.001"},
      {"sci1-late\nexternal 1.pat type=09 extra=3", "1.pat"},
      {"sci11\nexternal patch.001\nexternal 1.pat extra=1", "1.pat"},
  };
  for (const found_case& c : cases) {
    auto files = folder_of("game " + c.game + patch_content);
    const auto found = find_game_setup(files);
    const auto* setup = std::get_if<game_setup>(&found);
    ASSERT_NE(setup, nullptr) << c.game;
    EXPECT_EQ(setup->where, c.where) << c.game;
    EXPECT_EQ(setup->bytes, patch) << c.game;
  }
}

// The example Sierra games of the end-to-end cases, but the damaged ones
// (the other folders are no Sierra games).
TEST(FindGameSetup, EveryExampleGameHasASetUp) {
  const fs::path dumps = fs::path(VELQORA_SOURCE_DIR) / "tests/golden/dumps";
  std::size_t games = 0;
  for (const auto& entry : fs::directory_iterator(dumps)) {
    const std::string script = testing::read_file(entry.path());
    const std::string name = entry.path().filename().string();
    if (!dump_builder::is_game_script(script) || !name.starts_with("game_") ||
        name.starts_with("game_bad")) {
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

struct reading_case {
  std::string game;         // the lines after "game", patch 1 included
  std::string console;      // what is said of the set-up
  std::string diagnostics;  // what is said of the bytes passed over
};

// Patch 1 read as the engine reads it: the rhythm part may follow the
// timbres directly, and what follows the last part is passed over.
TEST(RecogniseGameFolder, ReadsPatchOneAsTheEngineReadsIt) {
  const std::string rhythm_only =
      "\nsierra no-header\n"
      "before-text \"Drums\"\n"
      "timbres timbre:Castle timbre:Dragon\n"
      "rhythm 7F*256\n"
      "partial-reserve 03*9\n";
  const reading_case cases[] = {
      {"sci1-middle\npatch-method lzw1" + rhythm_only,
       "Sierra game folder: patch 1 in RESOURCE.000 (LZW1), 8 MT-32 data sets "
       "found!\n",
       ""},
      // An SCI0 map: the meaning of the method that leaves bytes over is
      // taken when the other gives no patch at all.
      {"sci0\npatch-method lzw\nfiller 1" + patch_content + "raw 00 00 00\n",
       "Sierra game folder: patch 1 in RESOURCE.001 (LZW), 8 MT-32 data sets "
       "found!\n",
       "warning: patch 1 in RESOURCE.001 (LZW) has 3 bytes after its last "
       "part; they were passed over\n"},
      {"sci11\nexternal 1.pat only" + rhythm_only + "raw 1A\n",
       "Sierra game folder: 1.pat, 8 MT-32 data sets found!\n",
       "warning: 1.pat has 1 byte after its last part; it was passed over\n"},
  };
  for (const reading_case& c : cases) {
    SCOPED_TRACE(c.game);
    auto files = folder_of("game " + c.game);
    testing::recording_channels out;
    EXPECT_TRUE(recognise_game_folder(files, out).has_value());
    EXPECT_EQ(out.console, c.console);
    EXPECT_EQ(out.diagnostics, c.diagnostics);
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
