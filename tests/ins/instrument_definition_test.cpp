/*
 * Checks the generated instrument definition line by line, together with the progress text sent to
 * the console and the run log. The first test builds the whole expected file from the patch list
 * and compares it with the output split at CR LF; the second checks chosen lines when the title is
 * empty.
 */
#include "ins/instrument_definition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_channels.h"

namespace velqora {
namespace {

// A last line without CR LF is marked "<unterminated>", so a missing line end fails the comparison
// instead of passing unnoticed. A lone line feed stays inside its line and fails it too.
std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back("<unterminated>" + text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST(WriteInstrumentDefinition, WritesTheHundredFortyEightLines) {
  patch_list patches = initial_patch_list(preset_timbres());
  patches[9] = timbre_name::from_text("Custom    ");
  testing::recording_channels out;
  const std::string text =
      write_instrument_definition("My Title Text    ", patches, out);

  const std::string rule = "; " + std::string(70, '-');
  // The title's four trailing spaces are kept and followed by the space of " Patch Bank", which
  // makes five.
  const std::string bank = "My Title Text     Patch Bank";
  std::vector<std::string> expected = {
      "", rule, "", ".Patch Names", "", "", "[" + bank + "]"};
  for (std::size_t k = 0; k < patch_count; ++k) {
    expected.push_back(std::to_string(k) + "=" +
                       std::string(patches[k].text()));
  }
  const std::vector<std::string> tail = {"",
                                         rule,
                                         "",
                                         ".Note Names",
                                         "",
                                         "",
                                         rule,
                                         "",
                                         ".Instrument Definitions",
                                         "",
                                         "",
                                         "[" + bank + "]",
                                         "Patch[*]=" + bank};
  expected.insert(expected.end(), tail.begin(), tail.end());

  const auto lines = crlf_lines(text);
  EXPECT_EQ(lines, expected);
  ASSERT_EQ(lines.size(), 148u);
  EXPECT_EQ(lines[16], "9=Custom    ");
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
  EXPECT_EQ(out.console, "\n\nGenerating INS file...\n\n");
  EXPECT_EQ(out.run_log, "\nGenerating INS file...\n\n");
}

TEST(WriteInstrumentDefinition, AnEmptyTitleStillNamesTheBank) {
  testing::recording_channels out;
  const auto lines = crlf_lines(write_instrument_definition(
      "", initial_patch_list(preset_timbres()), out));
  ASSERT_EQ(lines.size(), 148u);
  // The separating space remains when there is no title, so the name begins with a space. All
  // three places must agree, because Patch[*] refers to the bank section by that name.
  EXPECT_EQ(lines[6], "[ Patch Bank]");
  EXPECT_EQ(lines[7], "0=AcouPiano1");
  EXPECT_EQ(lines[134], "127=JungleTune");
  EXPECT_EQ(lines[146], "[ Patch Bank]");
  EXPECT_EQ(lines[147], "Patch[*]= Patch Bank");
}

}  // namespace
}  // namespace velqora
