/*
 * Checks scripts that build containers: a pak archive with its members, and a folder of several
 * files. Archives are compiled and then read back with read_pak_index, so writer and reader are
 * held to the same layout. Expected contents come from compiling each inner script on its own,
 * which shows that a member or file holds the same bytes as it would alone. The last test pins the
 * error messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "carriers/westwood_pak.h"
#include "compiled_script.h"
#include "dump_builder.h"

namespace velqora::dump_builder {
namespace {

using testing::compiled;

// Two members: a whole xmi section, then loose bytes.
constexpr const char* members =
    "member INTRO.XMI\nxmi bare\nsong\nsysex-dt1 0 20 00 00 \"A\"\n"
    "member B\ndt1 20 00 00 \"B\"\nraw 00\n";

// The archive's first line, and what the index reads.
struct pak_case {
  // This line is placed before the shared members, so a case may also add a member of its own
  // ahead of them.
  const char* pak;
  bool big_endian = false;
  // Left empty when the index is expected to be read.
  const char* refusal = "";
};

// The same two members are written under each way of ending the index and in both byte orders, and
// the reader must find the same names and contents. The last case puts a member at offset 9999,
// past the end of this small file, so that the reader has to refuse.
TEST(PakScript, WritesAnIndexTheReaderReads) {
  const pak_case cases[] = {
      {"pak"},
      {"pak end=size"},
      {"pak end=name"},
      {"pak end=first"},
      {"pak big-endian end=zero", true},
      {"pak\nmember LAST offset=9999", false,
       "an offset points past the end of the file"},
  };
  const bytes first = compiled("xmi bare\nsong\nsysex-dt1 0 20 00 00 \"A\"");
  const bytes second = compiled("dt1 20 00 00 \"B\"\nraw 00");
  for (const pak_case& c : cases) {
    SCOPED_TRACE(c.pak);
    const bytes file = compiled(std::string(c.pak) + "\n" + members);
    const auto reading = read_pak_index(file, file.size());
    // A refusal leaves no index to look at, so the case ends here. For a case that expects success
    // the comparison fails, because its expected reason is empty.
    if (const auto* refusal = std::get_if<carrier_refusal>(&reading)) {
      EXPECT_EQ(refusal->reason, c.refusal);
      continue;
    }
    // Reached only when the index was read, so a case that expected a refusal fails here. The
    // std::string makes the comparison one of text and not of pointers.
    EXPECT_EQ(std::string(c.refusal), "");
    const auto& index = std::get<pak_index>(reading);
    EXPECT_EQ(index.big_endian, c.big_endian);
    // Stops the test on a wrong count, since the lines below index both members.
    ASSERT_EQ(index.members.size(), 2u);
    EXPECT_EQ(index.members[0].name, "INTRO.XMI");
    EXPECT_EQ(index.members[1].name, "B");
    // Cuts a member's bytes out of the archive by the offset and size the reader gave, so a wrong
    // value in either shows up as wrong content.
    const auto content = [&file](const pak_member& m) {
      return bytes(
          file.begin() + static_cast<std::ptrdiff_t>(m.offset),
          file.begin() + static_cast<std::ptrdiff_t>(m.offset + m.size));
    };
    EXPECT_EQ(content(index.members[0]), first);
    EXPECT_EQ(content(index.members[1]), second);
  }
}

// A path with a slash keeps its folder in the name, a pak can be one file among others, and a file
// line with nothing after it makes an empty file.
TEST(FolderScript, MakesFilesInSubFolders) {
  const std::string script =
      "folder\nfile INTRO.XMI\nxmi bare\nsong\n"
      "file SOUND/AUDIO.PAK\npak\nmember A.XMI\nraw 01\n"
      "file EMPTY\n";
  // Stops here if the script is not recognised as one for several files, before the game compiler
  // is given it.
  ASSERT_TRUE(is_game_script(script));
  std::string error;
  const auto files = compile_game_script(script, error);
  ASSERT_TRUE(files) << error;
  const game_files expected = {
      {"EMPTY", {}},
      {"INTRO.XMI", compiled("xmi bare\nsong")},
      {"SOUND/AUDIO.PAK", compiled("pak\nmember A.XMI\nraw 01")}};
  EXPECT_EQ(*files, expected);
}

TEST(FolderScript, NamesTheLineOfAFault) {
  const std::pair<const char*, const char*> cases[] = {
      {"folder\nraw 00", "line 2: raw needs a file"},
      {"folder\nfile SOUND/../X",
       "line 2: file needs a PATH of names joined by /"},
      {"folder\nfile A\nfile A/B", "line 2: A is the folder of A/B"},
      {"folder\nfile A.PAK\npak\nraw 00", "line 4: raw needs a member"},
      {"folder\nfile A.PAK\npak end=last",
       "line 3: end= needs zero, size, name or first"},
      {"pak\nmember A\npak",
       "line 3: a pak runs to the end of its file: it "
       "holds no other pak"},
      {"file A",
       "line 1: file belongs in a folder script, which starts with "
       "folder"},
  };
  for (const auto& [script, fault] : cases) {
    std::string error;
    // The table mixes both kinds of script, so each goes to the compiler that is_game_script
    // selects. Only success and the message are compared, as the two return different types.
    const bool built = is_game_script(script)
                           ? compile_game_script(script, error).has_value()
                           : compile_script(script, error).has_value();
    EXPECT_FALSE(built) << script;
    EXPECT_EQ(error, fault) << script;
  }
}

}  // namespace
}  // namespace velqora::dump_builder
