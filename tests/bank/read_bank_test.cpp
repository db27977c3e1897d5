/*
 * Builds small raw dumps in memory, has read_bank read them, and checks the bank that comes back:
 * patch names, rhythm keys, MIDI channels, title and the set-up's written bytes. Helpers make
 * single SysEx messages and concat joins them, so the order in the list is the order read. What a
 * dump leaves unwritten is expected at its power-on value, which is how the cases tell an ignored
 * message from one that took effect. Text the reader prints goes to a recording_channels object,
 * whose console and diagnostics the last two tests compare.
 */
#include "bank/read_bank.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank/shown_names.h"
#include "dump/device_memory.h"
#include "dump_builder.h"
#include "recording_channels.h"

namespace velqora {
namespace {

using bytes = std::vector<std::uint8_t>;
using dump_builder::concat;
using dump_builder::dt1_message;
using dump_builder::memory_timbre;

// A write to the rhythm key map from key `key` on.
bytes rhythm_write(std::size_t key, const bytes& data) {
  // The key map starts at offset 0x90 of the area at 03 00 00, with four bytes a key from key 24
  // on. Addresses carry 7 bits a byte, hence the split by 128: key 24 gives 0x90 = 144, sent as 03
  // 01 10, and key 107 gives 476, sent as 03 03 5C. A key below 24 would wrap, as the subtraction
  // is unsigned.
  const std::size_t offset = 0x90 + 4 * (key - 24);
  return dt1_message({0x03, static_cast<std::uint8_t>(offset / 128),
                      static_cast<std::uint8_t>(offset % 128)},
                     data);
}

// Key to the name it shows, "-" for none, and its source.
std::string key_name(const bank& names, std::size_t key) {
  // Index 0 is key 24, so the cases ask for keys 24 to 108. An entry without a value is a key that
  // shows no name, such as one switched off or one whose memory timbre has a blank name.
  const auto& named = names.rhythm_keys[key - 24];
  if (!named) return "-";
  return std::string(named->name.text()) + " " + source_label(named->source);
}

// Only the keys listed are checked, so a case also lists neighbours that must keep their power-on
// timbre.
struct rhythm_case {
  const char* why;
  bytes dump;
  std::vector<std::pair<std::size_t, std::string>> keys;
};

// An entry's first byte picks the timbre: 0 to 63 a memory timbre, 64 to 126 rhythm timbres R1 to
// R63, 127 off. Writes need not align with entries. From 03 01 0C, offset 140, four bytes fall
// before the map and the fifth, 0x4A = 74, lands on key 24 as R11. The message without F7
// addresses key 37, where 0x45 would give R6, so R11 there shows it was dropped.
TEST(ReadBank, RhythmKeysStartAtPowerOnAndFollowTheDump) {
  const rhythm_case cases[] = {
      {"no rhythm writes: the power-on map",
       memory_timbre(0, "Zap"),
       {{24, "-"},
        {35, "Acou BD R1"},
        {44, "OpenHiHat2 R30"},
        {74, "-"},
        {75, "Claves R24"},
        {108, "-"}}},
      {"memory timbre, rhythm bank ends, off",
       concat({memory_timbre(0, "Zap"), memory_timbre(1, ""),
               rhythm_write(24, {0, 100, 7, 1,   126, 100, 7,  1,   127, 100,
                                 7, 1,   1, 100, 7,   1,   64, 100, 7,   1})}),
       {{24, "Zap        M1"},
        {25, "Bubble R63"},
        {26, "-"},
        {27, "-"},  // a memory timbre named with spaces alone
        {28, "Acou BD R1"}}},
      {"a write cut short writes nothing, as the device ignores it",
       concat({rhythm_write(35, {0x41, 100, 7, 1, 0x42}),
               bytes{0xF0, 0x41, 0x10, 0x16, 0x12, 0x03, 0x01, 0x44, 0x45}}),
       {{35, "Acou SD R2"}, {36, "Acou HiTom R3"}, {37, "Rim Shot R11"}}},
      {"a write past key 108 changes only the keys it covers",
       rhythm_write(107, {0x50, 100, 7, 1, 0x51, 100, 7, 1, 0x52, 100, 7, 1,
                          0x53, 100, 7, 1}),
       {{107, "Hi Timbale R17"}, {108, "LowTimbale R18"}}},
      {"a write from the temporary patch area on into the key map",
       dt1_message({0x03, 0x01, 0x0C}, bytes{1, 2, 3, 4, 0x4A}),
       {{24, "Rim Shot R11"}, {25, "-"}}},
      {"later writes win, in file order",
       concat({rhythm_write(40, {0x40}), rhythm_write(40, {0x41})}),
       {{40, "Acou SD R2"}}},
  };
  for (const auto& c : cases) {
    testing::recording_channels out;
    const bank names = read_bank(c.dump, "T", out, reading_rule::device);
    for (const auto& [key, name] : c.keys) {
      EXPECT_EQ(key_name(names, key), name) << c.why << ", key " << key;
    }
  }
}

// Channels are held from 0, so a rhythm value of 9 is MIDI channel 10. The first message puts part
// 1's channel at offset 0x0D, so the one-byte write at 0x0E reaches part 2 alone and the other
// parts keep what the first message set.
TEST(ReadBank, ChannelsFromTheSystemArea) {
  testing::recording_channels out;
  const bank power_on =
      read_bank(memory_timbre(0, "A"), "T", out, reading_rule::device);
  EXPECT_EQ(power_on.channels.parts[0], 1);
  EXPECT_EQ(power_on.channels.parts[7], 8);
  EXPECT_EQ(power_on.channels.rhythm, 9);

  // Master tune to partial reserve, then parts 1 to 8 on 1 to 8 and rhythm
  // on 16; then part 2 alone moved to channel 12.
  const bytes dump = concat(
      {dt1_message({0x10, 0, 0}, bytes{0x4A, 0, 5, 3, 3, 2, 2, 2, 2, 2, 2,
                                       2,    4, 0, 1, 2, 3, 4, 5, 6, 7, 15}),
       dt1_message({0x10, 0, 0x0E}, bytes{11})});
  const bank moved = read_bank(dump, "T", out, reading_rule::device);
  EXPECT_EQ(moved.channels.parts[0], 0);
  EXPECT_EQ(moved.channels.parts[1], 11);
  EXPECT_EQ(moved.channels.parts[7], 7);
  EXPECT_EQ(moved.channels.rhythm, 15);
}

// Patch entries give a group and a number from 0, while labels count from 1: group 2, number 9 is
// M10, and group 1, number 3 is B4. Patch 3 is not written and stays at A4. An empty memory slot
// has empty text, and the placeholder comes from shown_patch_name alone.
TEST(ReadBank, KeepsTheTitleAndNamesEachPatchWithItsSource) {
  const bytes dump = concat(
      {memory_timbre(0, "Zap"),
       dt1_message({0x05, 0, 0}, concat({dump_builder::patch_entry(2, 0),
                                         dump_builder::patch_entry(2, 9),
                                         dump_builder::patch_entry(1, 3)}))});
  testing::recording_channels out;
  const bank names = read_bank(dump, "Title  ", out, reading_rule::classic);
  EXPECT_EQ(names.title, "Title  ");
  EXPECT_EQ(shown_patch_name(names.patches[0]), "Zap       ");
  EXPECT_EQ(source_label(names.patches[0].source), "M1");
  EXPECT_EQ(shown_patch_name(names.patches[1]), "(M10 empty)");
  EXPECT_EQ(names.patches[1].text(), "");
  EXPECT_EQ(shown_patch_name(names.patches[2]), "Elec Bass2");
  EXPECT_EQ(source_label(names.patches[2].source), "B4");
  EXPECT_EQ(source_label(names.patches[3].source), "A4");
  EXPECT_EQ(out.console,
            "Cataloging custom timbre names...\n"
            "Generating final instrument list...\n\n...");
}

// A message with a wrong checksum: the device ignores it, in every area;
// only the classic reading of a raw dump still takes its data.
TEST(ReadBank, AMessageWithAWrongChecksumWritesNothing) {
  // The checksum is the byte before F7. Flipping its lowest bit makes it wrong yet keeps it below
  // 0x80, so the message still frames as a whole one.
  const auto off_by_one = [](bytes message) {
    message[message.size() - 2] ^= 1;
    return message;
  };
  const bytes dump = concat(
      {memory_timbre(0, "Kept"), off_by_one(memory_timbre(1, "Ignored")),
       dt1_message({0x05, 0, 0}, concat({dump_builder::patch_entry(2, 0),
                                         dump_builder::patch_entry(2, 1)})),
       off_by_one(dt1_message({0x05, 0, 0}, dump_builder::patch_entry(1, 0))),
       off_by_one(rhythm_write(24, bytes{0x00, 0x64, 0x07, 0x01})),
       off_by_one(dt1_message({0x10, 0, 0x0E}, bytes{11}))});
  for (const reading_rule rule :
       {reading_rule::classic, reading_rule::device}) {
    testing::recording_channels out;
    const bank names = read_bank(dump, "T", out, rule);
    // The broken patch message comes after the good one, so had it been placed, patch 0 would play
    // B1 instead.
    EXPECT_EQ(names.patches[0].text(), "Kept      ");
    EXPECT_EQ(shown_patch_name(names.patches[1]), "(M2 empty)");
    EXPECT_EQ(key_name(names, 24), "-");
    EXPECT_EQ(names.channels.parts[1], 2);
    // The set-up holds the two right messages alone.
    EXPECT_FALSE(names.setup.written(
        layout_of(memory_region::system).image_start + 0x0E));
    // A timbre slot spans 256 bytes of the image, so the start of the area belongs to slot 0 and
    // 256 further on to slot 1, the target of the broken timbre message.
    EXPECT_TRUE(names.setup.written(
        layout_of(memory_region::timbre_memory).image_start));
    EXPECT_FALSE(names.setup.written(
        layout_of(memory_region::timbre_memory).image_start + 256));
    EXPECT_NE(out.diagnostics.find("warning: 4 messages have a wrong checksum: "
                                   "the MT-32 ignores them"),
              std::string::npos)
        << out.diagnostics;
    // The classic reading: the k-th timbre message fills slot k, and the
    // last patch message, read in file order too, names patch 0 again.
    if (rule == reading_rule::classic) {
      ASSERT_TRUE(names.classic_patches);
      EXPECT_EQ((*names.classic_patches)[1].text(), "Ignored   ");
    } else {
      EXPECT_FALSE(names.classic_patches);
    }
  }
}

}  // namespace
}  // namespace velqora
