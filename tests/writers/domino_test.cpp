/*
 * Writes module definitions from sample banks and checks exact lines for the header, programs and
 * drum tones. Title variants then show how characters are escaped, and a last pass through
 * read_names_file counts the programs a parser finds.
 */
#include "writers/domino.h"

#include <gtest/gtest.h>

#include <string>

#include "names_file_reading.h"
#include "sample_bank.h"

namespace velqora {
namespace {

using testing::crlf_lines;

TEST(WriteDominoModule, ProgramsOneTo128EachWithABankThatSendsNoBankSelect) {
  bank names = testing::power_on_bank("My Title Text    ");
  testing::set_memory_patch(names, 2, 63, "");
  const auto lines = crlf_lines(write_domino_module(names));
  EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>");
  EXPECT_EQ(lines[1],
            "<ModuleData Name=\"MT-32: My Title Text\" Folder=\"Roland\" "
            "Priority=\"100\" FileCreator=\"Velqora\" FileVersion=\"1.00\">");
  EXPECT_EQ(lines[4],
            "      <PC Name=\"AcouPiano1\" PC=\"1\"><Bank "
            "Name=\"AcouPiano1\"/></PC>");
  EXPECT_EQ(lines[6],
            "      <PC Name=\"(M64 empty)\" PC=\"3\"><Bank Name=\"(M64 "
            "empty)\"/></PC>");
  EXPECT_EQ(lines[131],
            "      <PC Name=\"JungleTune\" PC=\"128\"><Bank "
            "Name=\"JungleTune\"/></PC>");
  EXPECT_EQ(lines[138], "          <Tone Name=\"Acou BD\" Key=\"35\"/>");
}

// Every character beyond ASCII is a character reference: the file is ASCII,
// valid Shift_JIS, and the name reaches Domino whole.
TEST(WriteDominoModule, CharactersBeyondAsciiAreReferences) {
  // A reference holds the code point, not the bytes: E6 97 A5 decodes as UTF-8 to 65E5. A lone E9
  // or 80 is not valid UTF-8 and is taken as Windows-1252. The ampersand is ASCII but still needs
  // its XML entity.
  const std::pair<std::string, std::string> cases[] = {
      {"Caf\xe9", "Caf&#xE9;"},
      {"\xe6\x97\xa5", "&#x65E5;"},
      {"\xf0\x9f\x8e\xb9", "&#x1F3B9;"},
      {"\x80", "&#x20AC;"},  // Windows-1252's euro sign
      {"a&b", "a&amp;b"},
  };
  for (const auto& [title, shown] : cases) {
    const std::string text = write_domino_module(testing::power_on_bank(title));
    EXPECT_NE(text.find("<Map Name=\"" + shown + "\">"), std::string::npos)
        << title;
  }
  const auto reading = testing::read_names_file(
      "domino", write_domino_module(testing::power_on_bank("x")));
  ASSERT_TRUE(reading.has_value());
  EXPECT_EQ(reading->programs.size(), 128u);
}

}  // namespace
}  // namespace velqora
