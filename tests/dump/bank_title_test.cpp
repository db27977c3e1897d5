/*
 * Checks the title a bank gets and the log lines that explain it. The display text of the dump's
 * first message comes first; without it the title comes from the path, cut at its last dot for a
 * file and taken from the last folder name for a folder. Both functions log where the title came
 * from and then the title in brackets, so each case compares the whole run log.
 */
#include "dump/bank_title.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dump_builder.h"
#include "recording_channels.h"

namespace velqora {
namespace {

using bytes = std::vector<std::uint8_t>;
using dump_builder::concat;
using namespace std::string_literals;

// Takes a string_view so that a zero byte inside the text reaches the dump; the case with hidden
// text relies on this and on the s suffix of its literal.
bytes display_dump(std::string_view text) {
  const bytes data(text.begin(), text.end());
  return dump_builder::dt1_message({0x20, 0x00, 0x00}, data);
}

constexpr const char* display_found =
    "Custom title text found! Generating list title name...\n";
// Logged once however many spaces go, and after display_found, never without it.
constexpr const char* spaces_removed =
    "Preceding spaces found in title. Removing...\n";
constexpr const char* no_display =
    "No custom title text found.\n"
    "Generating list title after filename instead...\n\n";

struct title_case {
  const char* why;
  bytes dump;
  std::string argument;
  std::string title;
  // What the log must hold ahead of the title; the tests add the title in brackets and the blank
  // line themselves.
  std::string log_before_title;
};

// Display text is read by position, up to twenty bytes or a zero byte, without regard to where the
// message ends. After \"ABC\" that takes in the checksum, F7 and the next message's header, until
// the first zero of its address 05 00 00. With twenty spaces the reading stops just before the
// checksum, so nothing is left once the spaces are removed.
TEST(DeriveBankTitle, FollowsTheDisplayTextOrTheFileName) {
  // A dump that opens with patch data, so that no display text is found and the title falls back
  // to the path.
  const bytes patch = dump_builder::dt1_message({0x05, 0, 0}, bytes(16, 0));
  // Display text needs the five header bytes and a full address, eight bytes in all: with five or
  // seven the file name is used, while eight with no text after them give an empty title.
  const bytes header = {0xF0, 0x41, 0x10, 0x16, 0x12};
  // The sum 20 + 41 + 42 + 43 is E6 in hex, 66 once cut to 7 bits, so the checksum is 80 - 66 =
  // 1A, a byte that ends up in the expected title.
  const std::uint8_t abc_checksum =
      dump_builder::roland_checksum(bytes{0x20, 0, 0, 'A', 'B', 'C'});
  const title_case cases[] = {
      {"leading spaces go once, trailing stay",
       display_dump("   My Title Text    "), "dump", "My Title Text    ",
       std::string(display_found) + spaces_removed},
      {"twenty spaces make the empty title", display_dump(std::string(20, ' ')),
       "dump", "", std::string(display_found) + spaces_removed},
      {"a zero byte ends the text", display_dump("Short\0Hidden text   "s),
       "dump", "Short", display_found},
      {"a short display message runs on into the checksum and the next",
       concat({display_dump("ABC"), patch}), "dump",
       "ABC" + std::string(1, static_cast<char>(abc_checksum)) +
           "\xF7\xF0\x41\x10\x16\x12\x05",
       display_found},
      {"display text cut by the end of the file",
       bytes{0xF0, 0x41, 0x10, 0x16, 0x12, 0x20, 0, 0, 'H', 'i'}, "dump", "Hi",
       display_found},
      {"display address, no text bytes",
       bytes{0xF0, 0x41, 0x10, 0x16, 0x12, 0x20, 0, 0}, "dump", "",
       display_found},
      {"line ends in the text become spaces",
       display_dump("Two\r\nLines     Here!"), "dump", "Two  Lines     Here!",
       display_found},
      {"display message later in the file is ignored",
       concat({patch, display_dump("Late title")}), "music\\game.syx",
       "music\\game", no_display},
      {"found as dump.SYX, titled from the argument", patch, "dump", "dump",
       no_display},
      {"a dot in a folder name", patch, "backup.d\\dump", "backup", no_display},
      {"the only dot starts the path", patch, ".\\dump", "", no_display},
      {"the last dot counts", patch, "my.old.dump.syx", "my.old.dump",
       no_display},
      {"longer than twenty characters is kept whole", patch,
       "sierra/kings-quest-4-intro-music.syx",
       "sierra/kings-quest-4-intro-music", no_display},
      {"five header bytes have no display text", header, "x.syx", "x",
       no_display},
      {"seven bytes that would be a display address",
       bytes{0xF0, 0x41, 0x10, 0x16, 0x12, 0x20, 0x00}, "x.syx", "x",
       no_display},
  };
  for (const auto& c : cases) {
    testing::recording_channels out;
    EXPECT_EQ(derive_bank_title(c.dump, c.argument, out), c.title) << c.why;
    EXPECT_EQ(out.run_log, c.log_before_title + "[" + c.title + "]\n\n")
        << c.why;
    EXPECT_EQ(out.console, "") << c.why;
  }
}

// Unlike a file's title, a folder's drops the parent folders and any separators at the end, and
// keeps its dots: \"games/KQ5.v1\" gives \"KQ5.v1\". The root has no name left after that and
// stays \"/\".
TEST(DeriveFolderTitle, TheFolderOwnNameWhenNothingInItGivesATitle) {
  const bytes patch = dump_builder::dt1_message({0x05, 0, 0}, bytes(16, 0));
  const std::vector<title_case> cases = {
      {"a parent whose name holds a \".\", a separator after the folder", patch,
       "/home/user/.dosbox/KYRANDIA/", "KYRANDIA", no_display},
      {"the folder alone", patch, "KYRANDIA", "KYRANDIA", no_display},
      {"a \".\" in the folder's own name is no extension", patch,
       "games/KQ5.v1", "KQ5.v1", no_display},
      {"Windows separators, two after the folder", patch,
       "C:\\Games\\Lands.of.Lore\\\\", "Lands.of.Lore", no_display},
      {"the root", patch, "/", "/", no_display},
      {"display text still wins", display_dump("The Legend of Kyra  "),
       "old.saves/KYRANDIA", "The Legend of Kyra  ", display_found},
  };
  for (const auto& c : cases) {
    testing::recording_channels out;
    // The empty third argument means that the set-up gives no title, which leaves the choice to
    // the display text and the folder's name.
    EXPECT_EQ(derive_folder_title(c.dump, c.argument, "", out), c.title)
        << c.why;
    EXPECT_EQ(out.run_log, c.log_before_title + "[" + c.title + "]\n\n")
        << c.why;
  }
  // A Cakewalk bank's name is a title the folder's set-up gives.
  testing::recording_channels out;
  EXPECT_EQ(derive_folder_title(patch, "old.saves/KYRANDIA", "Tavern", out),
            "Tavern");
}

}  // namespace
}  // namespace velqora
