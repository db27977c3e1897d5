/*
 * Checks how the 128 patches of a bank get their names. A list starts with the preset names, and
 * resolve_patch_list then overwrites slots from the dump's patch messages, using name_patch for
 * the rule of each timbre group. Four messages of 32 entries are taken in file order whatever
 * their addresses; other shapes are placed by address and reported in a note. Each patch handled
 * adds a dot on the console and a name in the log, even when its name stays the same.
 */
#include "dump/patch_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bank/shown_names.h"
#include "dump_builder.h"
#include "recording_channels.h"

namespace velqora {
namespace {

using bytes = std::vector<std::uint8_t>;
using dump_builder::concat;

// Fills two memory slots and leaves the rest empty, so the tests can tell a named slot from one
// that was never filled. The spaces after \"Lead 1\" must survive into the patch name.
custom_timbre_catalog two_customs() {
  custom_timbre_catalog customs;
  customs.names[0] = timbre_name::from_text("Lead 1    ");
  customs.names[1] = timbre_name::from_text("Pad");
  customs.count = 2;
  return customs;
}

struct rule_case {
  const char* why;
  patch_entry entry;
  // Empty for an entry that leaves the slot as it is.
  std::string name;
  // Decides whether a name is expected at all, since an empty name is also a valid result: memory
  // slot 2, never filled, gives no text but the label M3.
  std::string source;
};

// Group A numbers run on into group B, so 64 is B1, but group B stops at 63 and does not run on
// into memory timbres. A key shift of 0 keeps the slot in group A, though not in group B, where
// {1, 0, 0} still gives B1.
TEST(NamePatch, AppliesEachGroupRule) {
  const rule_case cases[] = {
      {"group A with key shift", {0, 3, 24}, "ElecPiano1", "A4"},
      {"group A key shift 0 keeps the slot", {0, 3, 0}, "", ""},
      {"group A reaches into group B", {0, 64, 1}, "Acou Bass1", "B1"},
      {"group A past the table keeps the slot", {0, 128, 24}, "", ""},
      {"group B number 0", {1, 0, 0}, "Acou Bass1", "B1"},
      {"group B number 63", {1, 63, 24}, "JungleTune", "B64"},
      {"group B past the group keeps the slot", {1, 64, 24}, "", ""},
      {"memory timbre with trailing spaces", {2, 0, 24}, "Lead 1    ", "M1"},
      {"memory slot never filled is empty", {2, 2, 24}, "", "M3"},
      {"memory past the table keeps the slot", {2, 64, 24}, "", ""},
      {"rhythm keeps the slot", {3, 0, 24}, "", ""},
      {"unknown group keeps the slot", {9, 0, 24}, "", ""},
  };
  const auto& presets = preset_timbres();
  const auto customs = two_customs();
  for (const auto& c : cases) {
    const auto named = name_patch(c.entry, presets, customs);
    ASSERT_EQ(named.has_value(), !c.source.empty()) << c.why;
    if (!named) continue;
    EXPECT_EQ(named->text(), c.name) << c.why;
    EXPECT_EQ(source_label(named->source), c.source) << c.why;
  }
}

TEST(InitialPatchList, NamesEachPatchAfterThePresetOfItsNumber) {
  const patch_list patches = initial_patch_list(preset_timbres());
  EXPECT_EQ(patches[0].text(), "AcouPiano1");
  EXPECT_EQ(source_label(patches[0].source), "A1");
  EXPECT_EQ(patches[64].text(), "Acou Bass1");
  EXPECT_EQ(source_label(patches[64].source), "B1");
  EXPECT_EQ(source_label(patches[127].source), "B64");
}

// An entry is 8 bytes, so 32 of them make the 256 bytes of a full message, and full messages lie
// two steps of the middle address byte apart.
bytes patch_message(std::uint8_t middle, std::size_t entries,
                    patch_entry entry) {
  bytes data;
  for (std::size_t i = 0; i < entries; ++i) {
    const bytes e =
        dump_builder::patch_entry(entry.group, entry.number, entry.key_shift);
    data.insert(data.end(), e.begin(), e.end());
  }
  return dump_builder::dt1_message({0x05, middle, 0x00}, data);
}

struct resolved {
  patch_list patches;
  testing::recording_channels out;
};

// Starts from the presets because resolve_patch_list changes the list in place, and slots that the
// dump does not touch keep what they had.
resolved resolve(const bytes& dump) {
  resolved r{initial_patch_list(preset_timbres()), {}};
  resolve_patch_list(dump, preset_timbres(), two_customs(), r.patches, r.out);
  return r;
}

constexpr const char* progress = "Generating final instrument list...\n\n";

TEST(ResolvePatchList, WithoutPatchMessagesListsThePresets) {
  // Timbre data is not a patch message, so the presets stay and neither dots nor names follow the
  // progress line.
  const auto r = resolve(dump_builder::dt1_message({0x08, 0, 0}, bytes(8)));
  for (std::size_t k = 0; k < patch_count; ++k) {
    EXPECT_EQ(r.patches[k].text(), preset_timbres()[k].text());
  }
  EXPECT_EQ(r.out.console, progress);
  EXPECT_EQ(r.out.run_log, progress);
}

// The first message is addressed to 05 06 00, which is patch 96, yet it names patches 0 to 31
// because it comes first in the file.
TEST(ResolvePatchList, FourFullMessagesNameAllPatchesInFileOrder) {
  bytes dump;
  // Addresses out of order: file order decides.
  const std::pair<std::uint8_t, patch_entry> messages[] = {
      {6, {1, 0, 24}}, {0, {2, 0, 24}}, {2, {3, 0, 24}}, {4, {0, 3, 24}}};
  for (const auto& [middle, entry] : messages) {
    const bytes m = patch_message(middle, 32, entry);
    dump.insert(dump.end(), m.begin(), m.end());
  }
  const auto r = resolve(dump);
  std::string expected_log = progress;
  for (std::size_t k = 0; k < patch_count; ++k) {
    // Patches 64 to 95 come from the rhythm group, which keeps the slot; their preset names are
    // still logged.
    const std::string name = k < 32   ? "Acou Bass1"
                             : k < 64 ? "Lead 1    "
                             : k < 96 ? std::string(preset_timbres()[k].text())
                                      : "ElecPiano1";
    EXPECT_EQ(r.patches[k].text(), name) << k;
    expected_log += name + "\n";
  }
  EXPECT_EQ(r.out.run_log, expected_log);
  EXPECT_EQ(r.out.console, progress + std::string(128, '.'));
}

// A fifth message would bring the dots to 160. It is dropped without a note, and the first four
// are still taken in file order.
TEST(ResolvePatchList, IgnoresAFifthFullMessage) {
  bytes dump;
  for (int i = 0; i < 5; ++i) {
    const bytes m = patch_message(0, 32, {1, 5, 24});
    dump.insert(dump.end(), m.begin(), m.end());
  }
  const auto r = resolve(dump);
  EXPECT_EQ(r.out.console, progress + std::string(128, '.'));
  EXPECT_EQ(r.out.diagnostics, "");
}

bytes entries(std::initializer_list<patch_entry> list) {
  bytes data;
  for (const auto& e : list) {
    const bytes b = dump_builder::patch_entry(e.group, e.number, e.key_shift);
    data.insert(data.end(), b.begin(), b.end());
  }
  return data;
}

// Splits the byte offset into two address bytes of 7 bits: patch 127 starts at 1016 = 7 * 128 +
// 120, which is address 05 07 78.
bytes piece(std::size_t patch, std::size_t field, bytes data) {
  const std::size_t offset = patch * 8 + field;
  return dump_builder::dt1_message(
      {0x05, static_cast<std::uint8_t>(offset / 128),
       static_cast<std::uint8_t>(offset % 128)},
      data);
}

struct address_case {
  const char* why;
  bytes dump;
  std::vector<std::pair<std::size_t, std::string>> names;  // patch, name
  std::string log_names;  // the names logged, in order
};

// Bytes that were not sent count as the patch's initial ones. The six bytes from field 4 of patch
// 9 bring no group or number for it, so it keeps Elec Org 2, while the last two set patch 10 to
// group 1, number 7. When patch 5 gets its key shift of 0 in a second message, it keeps Elec Org 3
// from the first and does not go back to its preset.
TEST(ResolvePatchList, OtherShapesArePlacedByAddress) {
  const std::string acou_bass1 = "Acou Bass1";
  const address_case cases[] = {
      {"one message per patch, in reverse order",
       concat({piece(2, 0, entries({{1, 0, 24}})),
               piece(1, 0, entries({{2, 1, 24}})),
               piece(0, 0, entries({{0, 3, 0}}))}),
       {{0, "AcouPiano1"}, {1, "Pad"}, {2, "Acou Bass1"}, {3, "ElecPiano1"}},
       "Acou Bass1\nPad\nAcouPiano1\n"},
      {"two bytes (group, number), then one byte (key shift 0)",
       concat({piece(5, 0, bytes{0, 10}), piece(5, 2, bytes{0})}),
       {{5, "Elec Org 3"}},
       "Elec Org 3\nElec Org 3\n"},
      {"a message across two patches names both, in ascending order",
       piece(9, 4, bytes{12, 0, 1, 0, 1, 7}),
       {{9, "Elec Org 2"}, {10, "Fretless 2"}},
       "Elec Org 2\nFretless 2\n"},
      {"bytes beyond patch 127 are dropped",
       piece(127, 0, entries({{1, 1, 24}, {1, 2, 24}})),
       {{127, "Acou Bass2"}},
       "Acou Bass2\n"},
      {"a message cut short by the end of the file",
       bytes{0xF0, 0x41, 0x10, 0x16, 0x12, 0x05, 0x00, 0x10, 0x01, 0x05},
       {{2, "Slap Bass2"}},
       "Slap Bass2\n"},
  };
  for (const auto& c : cases) {
    const auto r = resolve(c.dump);
    for (const auto& [patch, name] : c.names) {
      EXPECT_EQ(r.patches[patch].text(), name) << c.why << ", patch " << patch;
    }
    EXPECT_EQ(r.out.run_log, progress + c.log_names) << c.why;
    // One dot is due for each name logged, so a patch named by two messages counts twice.
    const std::size_t lines = static_cast<std::size_t>(
        std::count(c.log_names.begin(), c.log_names.end(), '\n'));
    EXPECT_EQ(r.out.console, progress + std::string(lines, '.')) << c.why;
    EXPECT_TRUE(r.out.diagnostics.starts_with("note: ")) << c.why;
  }
}

TEST(ResolvePatchList, AGameUploadIsPlacedByAddress) {
  // 256, 128, 256 and 128 data bytes at 05 00 00, 05 02 00, 05 03 00 and
  // 05 05 00: patches 0-31, 32-47, 48-79 and 80-95, with 96-127 untouched.
  auto block = [](std::size_t count, std::uint8_t group) {
    bytes data;
    for (std::size_t i = 0; i < count; ++i) {
      const bytes e = dump_builder::patch_entry(
          group, static_cast<std::uint8_t>(i % 64), 24);
      data.insert(data.end(), e.begin(), e.end());
    }
    return data;
  };
  // There are four messages here as well, but two of them hold 16 entries and not 32, so the file
  // order does not apply and the addresses decide.
  const bytes dump =
      concat({dump_builder::dt1_message({5, 0, 0}, block(32, 1)),
              dump_builder::dt1_message({5, 2, 0}, block(16, 2)),
              dump_builder::dt1_message({5, 3, 0}, block(32, 0)),
              dump_builder::dt1_message({5, 5, 0}, block(16, 1))});
  const auto r = resolve(dump);
  EXPECT_EQ(r.patches[0].text(), "Acou Bass1");
  EXPECT_EQ(r.patches[32].text(), "Lead 1    ");
  EXPECT_EQ(r.patches[33].text(), "Pad");
  // Memory timbre 2 was never filled, so the patch loses its preset name and becomes empty.
  EXPECT_EQ(r.patches[34].text(), "");
  EXPECT_EQ(r.patches[48].text(), "AcouPiano1");
  // Each block counts its timbres from 0, so patch 79 is entry 31 of the third block, and patch 80
  // starts again at 0 in group B.
  EXPECT_EQ(r.patches[79].text(), "Syn Bass 4");
  EXPECT_EQ(r.patches[80].text(), "Acou Bass1");
  EXPECT_EQ(r.patches[95].text(), "Sax 2");
  EXPECT_EQ(r.patches[96].text(), "Brs Sect 2");
  // The blocks name 32 + 16 + 32 + 16 = 96 patches; the untouched ones from 96 on get no dot.
  EXPECT_EQ(r.out.console, progress + std::string(96, '.'));
  EXPECT_EQ(r.out.diagnostics,
            "note: 4 patch-memory messages were placed by address (first at "
            "offset 0x0)\n");
}

}  // namespace
}  // namespace velqora
