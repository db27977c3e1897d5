/*
 * Compares two stretches of the MusE instrument and its last line: the opening up to the first
 * patch, and the passage from the end of the patches to the first drum map entry.
 */
#include "writers/muse.h"

#include <gtest/gtest.h>

#include <string>

#include "sample_bank.h"

namespace velqora {
namespace {

using testing::crlf_lines;

TEST(WriteMuseInstrument, ProgramsThenADrumPatchOfItsOwnThenTheDrumMap) {
  bank names = testing::power_on_bank("My Title Text    ");
  testing::set_memory_patch(names, 0, 5, "Lead \"1\"");
  const auto lines = crlf_lines(write_muse_instrument(names));
  const std::vector<std::string> head = {
      "<?xml version=\"1.0\"?>",
      "<muse version=\"2.1\">",
      "  <MidiInstrument name=\"MT-32: My Title Text\">",
      "    <PatchGroup name=\"My Title Text\">",
      "      <Patch name=\"Lead &quot;1&quot;\" prog=\"0\" />",
  };
  // Keeps begin() + 5 below inside the vector.
  ASSERT_GT(lines.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), head);
  const std::vector<std::string> drums = {
      "    </PatchGroup>",
      "    <PatchGroup name=\"Rhythm\">",
      "      <Patch name=\"Rhythm\" prog=\"0\" drum=\"1\" />",
      "    </PatchGroup>",
      "    <Drummaps>",
      "      <entry>",
      "        <patch_collection />",
      "        <drummap>",
      "          <entry pitch=\"35\"> <name>Acou BD</name> </entry>",
  };
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 132, lines.begin() + 141),
            drums);
  EXPECT_EQ(lines.back(), "</muse>");
}

}  // namespace
}  // namespace velqora
