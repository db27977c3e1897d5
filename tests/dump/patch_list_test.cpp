#include "dump/patch_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dump_builder.h"
#include "recording_channels.h"

namespace velqora {
namespace {

using bytes = std::vector<std::uint8_t>;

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
  std::string name;
};

// The slot being named starts as "ElecPiano3", preset 5, as patch 5 would.
TEST(NamePatch, AppliesEachGroupRule) {
  const rule_case cases[] = {
      {"group A with key shift", {0, 3, 24}, "ElecPiano1"},
      {"group A key shift 0 keeps the slot", {0, 3, 0}, "ElecPiano3"},
      {"group A reaches into group B", {0, 64, 1}, "Acou Bass1"},
      {"group A past the table keeps the slot", {0, 128, 24}, "ElecPiano3"},
      {"group B number 0", {1, 0, 0}, "Acou Bass1"},
      {"group B number 63", {1, 63, 24}, "JungleTune"},
      {"group B past the group keeps the slot", {1, 64, 24}, "ElecPiano3"},
      {"memory timbre with trailing spaces", {2, 0, 24}, "Lead 1    "},
      {"memory slot never filled is empty", {2, 2, 24}, ""},
      {"memory past the table keeps the slot", {2, 64, 24}, "ElecPiano3"},
      {"rhythm keeps the slot", {3, 0, 24}, "ElecPiano3"},
      {"unknown group keeps the slot", {9, 0, 24}, "ElecPiano3"},
  };
  const auto& presets = preset_timbres();
  const auto customs = two_customs();
  for (const auto& c : cases) {
    EXPECT_EQ(name_patch(c.entry, presets[5], presets, customs).text(), c.name)
        << c.why;
  }
}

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

resolved resolve(const bytes& dump) {
  resolved r{initial_patch_list(preset_timbres()), {}};
  resolve_patch_list(dump, preset_timbres(), two_customs(), r.patches, r.out);
  return r;
}

constexpr const char* progress = "Generating final instrument list...\n\n";

TEST(ResolvePatchList, WithoutPatchMessagesListsThePresets) {
  const auto r = resolve(dump_builder::dt1_message({0x08, 0, 0}, bytes(8)));
  for (std::size_t k = 0; k < patch_count; ++k) {
    EXPECT_EQ(r.patches[k].text(), preset_timbres()[k].text());
  }
  EXPECT_EQ(r.out.console, progress);
  EXPECT_EQ(r.out.run_log, progress);
}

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
    const std::string name = k < 32    ? "Acou Bass1"
                             : k < 64  ? "Lead 1    "
                             : k < 96  ? std::string(preset_timbres()[k].text())
                                       : "ElecPiano1";
    EXPECT_EQ(r.patches[k].text(), name) << k;
    expected_log += name + "\n";
  }
  EXPECT_EQ(r.out.run_log, expected_log);
  EXPECT_EQ(r.out.console, progress + std::string(128, '.'));
}

TEST(ResolvePatchList, ReadsThirtyTwoEntriesWhateverTheMessageCarries) {
  // Twenty messages of one patch, 18 bytes each. The first message's 32
  // entries run on over the next 14 messages and the scan resumes 265 bytes
  // after its start, so the next message seen is the one at 270, whose
  // entries run to the end of the file after 10 whole ones.
  bytes dump;
  for (int i = 0; i < 20; ++i) {
    const bytes m = patch_message(0, 1, {1, 0, 24});
    dump.insert(dump.end(), m.begin(), m.end());
  }
  const auto r = resolve(dump);
  EXPECT_EQ(r.patches[0].text(), "Acou Bass1");
  EXPECT_EQ(r.patches[32].text(), "Acou Bass1");
  EXPECT_EQ(r.out.console, progress + std::string(32 + 10, '.'));
}

TEST(ResolvePatchList, IgnoresEntriesPastPatch127AndPastTheFile) {
  bytes dump;
  for (int i = 0; i < 5; ++i) {
    const bytes m = patch_message(0, 32, {1, 5, 24});
    dump.insert(dump.end(), m.begin(), m.end());
  }
  auto r = resolve(dump);
  EXPECT_EQ(r.out.console, progress + std::string(128, '.'));

  // A message cut after 2 whole entries and one byte of the third.
  bytes cut = patch_message(0, 32, {1, 5, 24});
  cut.resize(8 + 2 * 8 + 1);
  r = resolve(cut);
  EXPECT_EQ(r.out.console, progress + std::string(2, '.'));
  EXPECT_EQ(r.patches[1].text(), "Slap Bass2");
  EXPECT_EQ(r.patches[2].text(), "AcouPiano3");
}

}  // namespace
}  // namespace velqora
