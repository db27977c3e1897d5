/*
 * Checks how a patch entry becomes the name and label of the timbre that sounds, and how patch
 * memory is filled from a dump. The first test calls played_patch directly, entry by entry. The
 * second sends messages through the device's framing into device_patch_memory and then asks for
 * the whole list, so it depends on the order of writes and on what the framing drops. Both use the
 * same small set of custom timbres.
 */
#include "dump/played_patch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank/shown_names.h"
#include "dump/byte_source.h"
#include "dump_builder.h"

namespace velqora {
namespace {

using bytes = std::vector<std::uint8_t>;

custom_timbre_catalog one_custom() {
  custom_timbre_catalog customs;
  // Slots 0 and 63 are the ends of the range; those between stay empty, which the row for slot 5
  // needs. The four trailing spaces belong to the name and are compared too.
  customs.names[0] = timbre_name::from_text("Lead 1    ");
  customs.names[63] = timbre_name::from_text("Last");
  customs.count = 2;
  return customs;
}

TEST(PlayedPatch, NamesWhatTheDevicePlaysForEveryEntry) {
  struct played_case {
    const char* why;
    // Group, number and key shift. A group above 3 counts as 3 and a number above 63 as 63, while
    // labels count from 1: {9, 70, 24} is rhythm 63, labelled R64.
    patch_entry entry;
    std::string name;
    std::string source;
  };
  const played_case cases[] = {
      {"group A with a key shift", {0, 3, 24}, "ElecPiano1", "A4"},
      {"group A with key shift 0 still plays group A",
       {0, 3, 0},
       "ElecPiano1",
       "A4"},
      {"an all-zero entry plays A1", {0, 0, 0}, "AcouPiano1", "A1"},
      {"group A past 63 plays A64", {0, 70, 24}, "Sitar", "A64"},
      {"group B number 0", {1, 0, 24}, "Acou Bass1", "B1"},
      {"group B past 63 plays B64", {1, 127, 24}, "JungleTune", "B64"},
      {"a memory timbre, its padding kept", {2, 0, 24}, "Lead 1    ", "M1"},
      {"a memory slot never written is empty", {2, 5, 24}, "", "M6"},
      {"memory past 63 plays M64", {2, 70, 24}, "Last", "M64"},
      {"rhythm 0", {3, 0, 24}, "Acou BD", "R1"},
      {"rhythm 10", {3, 10, 24}, "Rim Shot", "R11"},
      {"rhythm 29, the last of the MT-32's", {3, 29, 24}, "OpenHiHat2", "R30"},
      {"rhythm 30, the first sound effect", {3, 30, 24}, "Laughing", "R31"},
      {"rhythm 62", {3, 62, 24}, "Bubble", "R63"},
      {"rhythm 63 plays nothing", {3, 63, 24}, "(no sound)", "R64"},
      {"group 4 acts as 3", {4, 1, 24}, "Acou SD", "R2"},
      {"group 9, number 70: rhythm 63", {9, 70, 24}, "(no sound)", "R64"},
      {"group 127 acts as 3", {127, 11, 24}, "Hand Clap", "R12"},
  };
  const auto customs = one_custom();
  for (const played_case& c : cases) {
    const named_patch played = played_patch(c.entry, preset_timbres(), customs);
    EXPECT_EQ(played.text(), c.name) << c.why;
    EXPECT_EQ(source_label(played.source), c.source) << c.why;
  }
}

// The patch-memory messages that the device takes from `dump`, each given
// to a model.
patch_list played_from(const bytes& dump) {
  device_patch_memory memory;
  memory_source source(dump);
  // Messages arrive in dump order, so a later write replaces an earlier one. Those with a wrong
  // checksum are dropped by the device rule before add is called.
  for_each_area_message(source, reading_rule::device, patch_memory_area,
                        [&](const dt1_message& m) { memory.add(m); });
  return memory.played(preset_timbres(), one_custom());
}

// An entry takes eight bytes, so the address picks the patch: 0x10 is 16, patch 2, and 07 78 is 7
// * 128 + 120 = 1016, patch 127.
TEST(DevicePatchMemory, PlacesByAddressAndIgnoresWrongChecksums) {
  // Group 3, number 10 plays Rim Shot. Which patch it fills depends on the address it is sent to.
  const bytes patch_3 = dump_builder::patch_entry(3, 10);
  const bytes patch_1 = dump_builder::patch_entry(2, 0);
  // The same write with its checksum one off.
  bytes wrong = dump_builder::dt1_message({0x05, 0x00, 0x18}, patch_1);
  // If this write counted, patch 3 would play "Lead 1" and not Rim Shot.
  wrong[wrong.size() - 2] ^= 1;
  const patch_list played = played_from(dump_builder::concat({
      // Patch 2 written twice: the last write wins.
      dump_builder::dt1_message({0x05, 0x00, 0x10}, patch_3),
      dump_builder::dt1_message({0x05, 0x00, 0x10}, patch_1),
      // Patch 3: a write with a wrong checksum changes nothing.
      dump_builder::dt1_message({0x05, 0x00, 0x18}, patch_3),
      wrong,
      // Patch 127, and eight bytes past patch memory's end that the device
      // drops.
      dump_builder::dt1_message(
          {0x05, 0x07, 0x78},
          dump_builder::concat({dump_builder::patch_entry(1, 0), patch_3})),
  }));
  // Nothing is written to patch 0. It would play Rim Shot if the eight bytes past the end wrapped
  // round to the start.
  EXPECT_EQ(played[0].text(), "AcouPiano1");  // power-on: A1
  EXPECT_EQ(played[2].text(), "Lead 1    ");
  EXPECT_EQ(played[3].text(), "Rim Shot");
  EXPECT_EQ(played[127].text(), "Acou Bass1");
  EXPECT_EQ(played[64].text(), "Acou Bass1");  // power-on: B1
}

}  // namespace
}  // namespace velqora
