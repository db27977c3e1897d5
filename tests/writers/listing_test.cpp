#include "writers/listing.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "sample_bank.h"

namespace velqora {
namespace {

// Splits at line feeds alone: a carriage return would stay in its line, and a final line feed adds
// no empty line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(BankListing, TheTitleTheProgramsAndTheKeysInColumns) {
  bank names = testing::power_on_bank("My Title  ");
  testing::set_memory_patch(names, 1, 63, "");
  // E9 is one byte here and two in the listing. Its row still has four characters and nine spaces,
  // filling the same 13 columns as "AcouPiano1" with three.
  testing::set_memory_patch(names, 2, 0, "Caf\xe9");
  const std::string text = bank_listing(names);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  const auto lines = lines_of(text);
  ASSERT_EQ(lines.size(), 3u + 128u + 2u + 34u);
  EXPECT_EQ(lines[0], "Title: My Title");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "Program  Name         Timbre");
  EXPECT_EQ(lines[3], "      0  AcouPiano1   built-in A 1");
  EXPECT_EQ(lines[4], "      1  (M64 empty)  memory 64");
  // Columns count characters, not bytes.
  EXPECT_EQ(lines[5], "      2  Caf\xc3\xa9         memory 1");
  EXPECT_EQ(lines[130], "    127  JungleTune   built-in B 64");
  EXPECT_EQ(lines[132], "Key  Name         Timbre");
  EXPECT_EQ(lines[133], " 35  Acou BD      rhythm R1");

  for (auto& key : names.rhythm_keys) key.reset();
  EXPECT_EQ(lines_of(bank_listing(names)).back(), "(no rhythm key has a name)");
}

}  // namespace
}  // namespace velqora
