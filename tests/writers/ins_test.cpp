#include "writers/ins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sample_bank.h"

namespace velqora {
namespace {

using testing::crlf_lines;

const std::string rule = "; " + std::string(70, '-');

TEST(WriteInstrumentDefinition, WritesTheHundredFortyEightLines) {
  bank names = testing::power_on_bank("My Title Text    ");
  testing::set_memory_patch(names, 9, 0, "Custom    ");
  testing::set_memory_patch(names, 10, 5, "");
  const std::string text = write_instrument_definition(names);

  // The title goes in untrimmed: its four trailing spaces and the one before "Patch Bank" make
  // five in a row.
  const std::string bank_name = "My Title Text     Patch Bank";
  std::vector<std::string> expected = {
      "", rule, "", ".Patch Names", "", "", "[" + bank_name + "]"};
  for (std::size_t k = 0; k < patch_count; ++k) {
    expected.push_back(std::to_string(k) + "=" +
                       std::string(names.patches[k].text()));
  }
  // The bank name comes twice more, as the instrument's heading and as the value of Patch[*],
  // which must match the heading of the patch list above for the instrument to find it.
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
                                         "[" + bank_name + "]",
                                         "Patch[*]=" + bank_name};
  expected.insert(expected.end(), tail.begin(), tail.end());

  const auto lines = crlf_lines(text);
  EXPECT_EQ(lines, expected);
  // 7 heading lines, 128 patches and 13 closing lines make 148. It is an ASSERT because the
  // indexing below would run past the end of a shorter result.
  ASSERT_EQ(lines.size(), 148u);
  EXPECT_EQ(lines[16], "9=Custom    ");
  // The default definition shows an unfilled memory timbre as it always has.
  EXPECT_EQ(lines[17], "10=");
  // The first line feed must be the second half of a CR LF pair. With no line end at all, npos + 1
  // wraps to 0 and the two sides still differ, so the check fails then too.
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
}

TEST(WriteInstrumentDefinition, AnEmptyTitleStillNamesTheBank) {
  const auto lines =
      crlf_lines(write_instrument_definition(testing::power_on_bank("")));
  ASSERT_EQ(lines.size(), 148u);
  // The space that parts title and suffix stays even when the title is empty.
  EXPECT_EQ(lines[6], "[ Patch Bank]");
  EXPECT_EQ(lines[7], "0=AcouPiano1");
  EXPECT_EQ(lines[134], "127=JungleTune");
  EXPECT_EQ(lines[146], "[ Patch Bank]");
  EXPECT_EQ(lines[147], "Patch[*]= Patch Bank");
}

TEST(WriteDrumDefinition, AddsTheRhythmPartAndNumberedLines) {
  bank names = testing::power_on_bank("Kit ");
  // Program 11 plays memory timbre 11, both counted from 0; labels count from 1, hence M12 below.
  testing::set_memory_patch(names, 11, 11, "");
  // Key 24 plays a memory timbre, key 35 nothing.
  names.rhythm_keys[0] = named_key{timbre_name::from_text("Zap  "),
                                   {name_source::kind::memory, 0}};
  // The array starts at key 24, so key 35 is element 11. An element without a value gets no line:
  // the list below goes from 24 straight to 36.
  names.rhythm_keys[35 - 24].reset();
  const auto lines = crlf_lines(write_drum_definition(names));

  std::vector<std::string> expected = {
      "", rule, "", ".Patch Names", "", "", "[Kit  Patch Bank]"};
  // This definition spells out an empty memory timbre, where the default one leaves nothing after
  // the equals sign.
  for (std::size_t k = 0; k < patch_count; ++k) {
    expected.push_back(std::to_string(k) + "=" +
                       (k == 11 ? std::string("(M12 empty)")
                                : std::string(names.patches[k].text())));
  }
  // c_str() gives the elements one type, const char*, without which the type of the braced list
  // could not be deduced.
  for (std::string_view l :
       {"", rule.c_str(), "", ".Note Names", "", "", "[Kit  Drum Names]",
        "24=Zap  ", "36=Acou BD", "37=Rim Shot", "38=Acou SD"}) {
    expected.emplace_back(l);
  }
  // The rest of the power-on map, then the instruments.
  const std::size_t keys_from = expected.size();
  std::vector<std::string> ending = {"",
                                     rule,
                                     "",
                                     ".Instrument Definitions",
                                     "",
                                     "",
                                     "[Kit  Patch Bank]",
                                     "Patch[*]=Kit  Patch Bank",
                                     "Patch[0]=Kit  Patch Bank",
                                     "",
                                     "[Kit  Drums]",
                                     "Patch[*]=Kit  Patch Bank",
                                     "Patch[0]=Kit  Patch Bank",
                                     "Key[*,*]=Kit  Drum Names",
                                     "Key[0,0]=Kit  Drum Names",
                                     "Drum[*,*]=1",
                                     "Drum[0,0]=1"};
  // Keeps the iterators of both slices below inside the vector.
  ASSERT_GE(lines.size(), keys_from + ending.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + keys_from),
            expected);
  EXPECT_EQ(std::vector<std::string>(lines.end() - ending.size(), lines.end()),
            ending);
  // 34 keys sound at power-on; one was silenced and one added.
  EXPECT_EQ(lines.size(), 135u + 7 + 34 + ending.size());
  EXPECT_EQ(lines[lines.size() - ending.size() - 1], "75=Claves");
}

}  // namespace
}  // namespace velqora
