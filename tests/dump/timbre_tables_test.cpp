/*
 * Checks the table of built-in timbre names and the catalog of custom names read from a dump. The
 * catalog tests cover two ways of filling slots: messages that each bring a timbre fill them in
 * file order, while timbres sent in pieces go to the slot their address selects. Dumps are built
 * in memory with dump_builder, and recording_channels captures what the cataloging reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dump/custom_timbres.h"
#include "dump/preset_timbres.h"
#include "dump_builder.h"
#include "recording_channels.h"

namespace velqora {
namespace {

using bytes = std::vector<std::uint8_t>;
using dump_builder::concat;
using dump_builder::memory_timbre;

TEST(PresetTimbres, HoldsTheBuiltInNamesByGroupAndNumber) {
  const auto& presets = preset_timbres();
  EXPECT_EQ(presets[0].text(), "AcouPiano1");
  EXPECT_EQ(presets[63].text(), "Sitar");
  EXPECT_EQ(presets[64].text(), "Acou Bass1");
  EXPECT_EQ(presets[106].text(), "Sho");
  EXPECT_EQ(presets[127].text(), "JungleTune");
  for (const auto& name : presets) {
    EXPECT_GE(name.text().size(), 3u);
    EXPECT_LE(name.text().size(), 10u);
    // A name of the full ten characters, such as "AcouPiano1", fills bytes 0 to 9, so index 10 has
    // to hold the terminator.
    EXPECT_EQ(name.bytes[10], '\0');
    EXPECT_NE(name.text().front(), ' ');
    EXPECT_NE(name.text().back(), ' ');
  }
}

// Reads slots 0 to count - 1, which suits catalogs filled in file order. With placement by address
// a named slot can lie beyond count, so PiecesArePlacedByAddress reads its slots directly.
std::vector<std::string> names_of(const custom_timbre_catalog& catalog) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < catalog.count; ++i) {
    names.emplace_back(catalog.names[i].text());
  }
  return names;
}

struct catalog_case {
  const char* why;
  bytes dump;
  std::vector<std::string> names;
};

TEST(CatalogCustomTimbres, BulkDumpShapeFillsSlotsInFileOrder) {
  const bytes header = {0xF0, 0x41, 0x10, 0x16, 0x12};
  bytes cut = memory_timbre(0, "Cut Off");
  // Keeps the five header bytes, the three address bytes and four characters of the name, so "Cut
  // " is all that can be read before the file ends.
  cut.resize(8 + 4);
  // In the last case the outer name runs on through the inner message's header and its address
  // byte 08, and stops at the zero address byte after it. The inner message must still be found
  // and take the next slot.
  const catalog_case cases[] = {
      {"no timbre messages",
       dump_builder::dt1_message({0x05, 0, 0}, bytes(8)),
       {}},
      {"exactly the header", header, {}},
      {"names keep their trailing spaces",
       concat({memory_timbre(0, "Lead 1"), memory_timbre(1, "Pad"),
               memory_timbre(2, "Strings 2")}),
       {"Lead 1    ", "Pad       ", "Strings 2 "}},
      {"file order, not the address",
       concat({memory_timbre(3, "Third"), memory_timbre(0, "First")}),
       {"Third     ", "First     "}},
      {"other areas and devices are not catalogued",
       concat({dump_builder::dt1_message({0x04, 0, 0},
                                         dump_builder::timbre_parameters("X")),
               dump_builder::dt1_message(
                   {0x08, 0, 0}, dump_builder::timbre_parameters("Y"), 0x11),
               memory_timbre(0, "Mine")}),
       {"Mine      "}},
      {"a zero byte ends a name",
       dump_builder::dt1_message({0x08, 0, 0}, bytes{'A', 'b', 0, 'c'}),
       {"Ab"}},
      {"a name cut by the end of the file", concat({header, cut}), {"Cut "}},
      {"a message that starts inside another's data is found",
       concat({bytes{0xF0, 0x41, 0x10, 0x16, 0x12, 0x08, 0, 0, 'A'},
               memory_timbre(0, "Inner")}),
       {"A\xF0\x41\x10\x16\x12\x08", "Inner     "}},
  };
  for (const auto& c : cases) {
    testing::recording_channels out;
    const auto catalog = catalog_custom_timbres(c.dump, out);
    EXPECT_EQ(names_of(catalog), c.names) << c.why;
    EXPECT_EQ(out.console, "Cataloging custom timbre names...\n") << c.why;
    EXPECT_EQ(out.run_log, "Cataloging custom timbre names...\n") << c.why;
  }
}

TEST(CatalogCustomTimbres, KeepsTheFirstSixtyFourOfMore) {
  bytes dump;
  for (int i = 0; i < 70; ++i) {
    // Messages 64 to 69 repeat the addresses of messages 0 to 5. They must neither replace T0 to
    // T5 nor raise the count above 64.
    const bytes message = memory_timbre(static_cast<std::uint8_t>(i % 64),
                                        "T" + std::to_string(i));
    dump.insert(dump.end(), message.begin(), message.end());
  }
  testing::recording_channels out;
  const auto catalog = catalog_custom_timbres(dump, out);
  EXPECT_EQ(catalog.count, 64u);
  EXPECT_EQ(catalog.names[0].text(), "T0        ");
  EXPECT_EQ(catalog.names[63].text(), "T63       ");
}

// Address bytes carry seven bits, so one step of middle is 128 bytes and a timbre slot spans two
// steps. Middle 6 and 7 both belong to slot 3; middle 7 with low 2 is offset 128 + 2 = 130 in it.
bytes timbre_piece(std::uint8_t middle, std::uint8_t low, bytes data) {
  return dump_builder::dt1_message({0x08, middle, low}, data);
}

struct address_case {
  const char* why;
  bytes dump;
  std::vector<std::pair<std::size_t, std::string>> names;  // slot, name
  // Number of slots that have a name, not the highest used slot plus one: names in slots 0 and 3
  // alone give 2.
  std::size_t count;
};

TEST(CatalogCustomTimbres, PiecesArePlacedByAddress) {
  const bytes lead = dump_builder::timbre_parameters("Lead 1");
  const bytes pad = dump_builder::timbre_parameters("Pad");
  const bytes lead_common(lead.begin(), lead.begin() + 14);
  const bytes pad_common(pad.begin(), pad.begin() + 14);
  // A timbre is 14 common bytes, which begin with the name, and four partials of 58 bytes, 246 in
  // all. The partials therefore start at offsets 14, 72, 130 and 188, the last two being written
  // as middle 7 with low 2 and low 60.
  const bytes partial(58, 0x10);
  const address_case cases[] = {
      {"common and partial blocks, slot 3 reused by a later timbre",
       concat({timbre_piece(6, 0, lead_common), timbre_piece(6, 14, partial),
               timbre_piece(6, 72, partial), timbre_piece(7, 2, partial),
               timbre_piece(7, 60, partial), timbre_piece(0, 0, pad_common),
               timbre_piece(6, 0, pad_common)}),
       {{0, "Pad       "}, {3, "Pad       "}, {1, ""}},
       2},
      {"128 and 118 bytes",
       concat({timbre_piece(2, 0, bytes(lead.begin(), lead.begin() + 128)),
               timbre_piece(3, 0, bytes(lead.begin() + 128, lead.end()))}),
       {{1, "Lead 1    "}, {0, ""}},
       1},
      {"a write into the middle of a name keeps the bytes before it",
       concat({timbre_piece(0, 0, bytes{'W', 'i', 'n', 'd', 0}),
               timbre_piece(0, 1, bytes{'a'})}),
       {{0, "Wand"}},
       1},
      {"parameters only: the slot has no name",
       timbre_piece(0, 14, partial),
       {{0, ""}},
       0},
  };
  for (const auto& c : cases) {
    testing::recording_channels out;
    const auto catalog = catalog_custom_timbres(c.dump, out);
    // An empty expected name checks that a slot stayed unnamed, such as slot 1 between the named
    // slots 0 and 3.
    for (const auto& [slot, name] : c.names) {
      EXPECT_EQ(catalog.names[slot].text(), name) << c.why << ", slot " << slot;
    }
    EXPECT_EQ(catalog.count, c.count) << c.why;
    EXPECT_TRUE(out.diagnostics.starts_with("note: ")) << c.why;
    EXPECT_NE(out.diagnostics.find("placed by address"), std::string::npos)
        << c.why;
  }
}

}  // namespace
}  // namespace velqora
