#include "carriers/sierra_patches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiled_script.h"
#include "dump_builder.h"

namespace velqora {
namespace {

using bytes = std::vector<std::uint8_t>;

using testing::compiled;

TEST(SierraPatches, RecognisesTheSizesThePartsAddUpTo) {
  const std::string two = "timbres timbre:A timbre:B\n";
  const std::string more_patches = "patches 49-96 patch:1:0:24*48\n";
  const std::string rhythm = "rhythm 7F*256\npartial-reserve 03*9\n";
  const std::pair<std::string, bool> cases[] = {
      {"sierra header\n" + two, true},
      {"sierra no-header\n" + two, true},
      {"sierra header\n", true},
      {"sierra header\ntimbres timbre:A*64\n" + more_patches + rhythm, true},
      {"sierra no-header\n" + two + more_patches, true},
      {"sierra header\n" + two + more_patches + rhythm, true},
      // Sizes apart tell a headerless file whose text starts with 89 00.
      {"sierra no-header\nafter-text \"\\x89\\x00\"\n" + two, true},
      {"sierra header\ntimbres timbre:A*65\n", false},
      {"sierra header\n" + two + "raw 00\n", false},
      // The driver takes DC BA as the word after the timbres too.
      {"sierra header\n" + two + rhythm, true},
      // After the rhythm part it reads no further word.
      {"sierra no-header\n" + two + rhythm + "raw AB CD 00*384\n", false},
      {"sierra header\n" + two + more_patches + "raw DC BA\n", false},
      {"sierra header\n" + two + "raw AB CE 00*384\n", false},
      {"raw 89 00 00*491", false},
  };
  for (const auto& [script, recognised] : cases) {
    SCOPED_TRACE(script);
    EXPECT_EQ(is_sierra_patch_resource(compiled(script)), recognised);
  }
  bytes cut = compiled("sierra header\n" + two);
  cut.pop_back();
  EXPECT_FALSE(is_sierra_patch_resource(cut));
}

TEST(SierraPatches, SendsThePartsAsTheDriverUploadsThem) {
  const bytes file = compiled(
      "sierra header\n"
      "after-text \"After\"\n"
      "before-text \"Before\"\n"
      "goodbye-text \"Bye\"\n"
      "patches 1-48 patch:2:0:24*32 patch:1:5:12*16\n"
      // A stored byte with its top bit set is sent as its low 7 bits.
      "timbres timbre:One \"Two\"/10 FF 00*235\n"
      "patches 49-96 patch:0:7:24*48\n"
      "rhythm 41*256\n"
      "partial-reserve 03 0A 06 04 03 00 00 00 06\n");
  const carried_messages carried = sierra_patch_messages(file);
  EXPECT_EQ(carried.bytes(file),
            compiled("dt1 20 00 00 \"Before\"/20\n"
                     "dt1 05 00 00 patch:2:0:24*32\n"
                     "dt1 05 02 00 patch:1:5:12*16\n"
                     "dt1 08 00 00 timbre:One\n"
                     "dt1 08 02 00 \"Two\"/10 7F 00*235\n"
                     "dt1 05 03 00 patch:0:7:24*32\n"
                     "dt1 05 05 00 patch:0:7:24*16\n"
                     "dt1 03 01 10 41*256\n"
                     "dt1 10 00 04 03 0A 06 04 03 00 00 00 06\n"
                     "dt1 20 00 00 \"After\"/20\n"));
  EXPECT_FALSE(carried.damage);
  // Past the resource header: the "before" text at 20, the second timbre at
  // 492 + 246; a message's frame stands for its first data byte.
  const std::size_t before_message = 0;
  const std::size_t second_timbre_message = 30 + 266 + 138 + 256;
  EXPECT_EQ(carried.file_offset(before_message), 2u + 20);
  EXPECT_EQ(carried.file_offset(second_timbre_message), 2u + 492 + 246);
  EXPECT_EQ(carried.file_offset(second_timbre_message + 8 + 10),
            2u + 492 + 246 + 10);
}

TEST(SierraPatches, SendsTheRhythmPartThatFollowsTheTimbres) {
  const bytes file = compiled(
      "sierra header\n"
      "after-text \"After\"\n"
      "before-text \"Before\"\n"
      "timbres timbre:One\n"
      "rhythm 41*256\n"
      "partial-reserve 03 0A 06 04 03 00 00 00 06\n");
  const carried_messages carried = sierra_patch_messages(file);
  EXPECT_EQ(carried.bytes(file),
            compiled("dt1 20 00 00 \"Before\"/20\n"
                     "dt1 05 00 00 00*256\n"
                     "dt1 05 02 00 00*128\n"
                     "dt1 08 00 00 timbre:One\n"
                     "dt1 03 01 10 41*256\n"
                     "dt1 10 00 04 03 0A 06 04 03 00 00 00 06\n"
                     "dt1 20 00 00 \"After\"/20\n"));
  EXPECT_FALSE(carried.damage);
  // The key map stands past the header, the timbre and the marker DC BA.
  const std::size_t key_map_message = 30 + 266 + 138 + 256;
  EXPECT_EQ(carried.file_offset(key_map_message), 2u + 492 + 246 + 2);
}

struct patch_data_case {
  std::string script;
  std::size_t passed_over;
  bool damaged;
};

// In a game, the engine reads the parts it finds after the timbres and
// stops; what follows is passed over, and counted.
TEST(SierraPatches, ReadsAGamesPatchUpToItsLastPart) {
  const std::string two = "sierra no-header\ntimbres timbre:A timbre:B\n";
  const std::string rhythm = "rhythm 7F*256\npartial-reserve 03*9\n";
  const patch_data_case cases[] = {
      {two + rhythm, 0, false},
      {two + rhythm + "raw 00 00 00\n", 3, false},
      // A word after the timbres that is no marker ends the parts.
      {two + "raw 00 DC BA\n", 3, false},
      {two + "patches 49-96 00*384\nraw AB CD\n", 2, false},
      // A marker whose part runs past the end: a patch cut short.
      {two + "raw DC BA 7F*100\n", 0, true},
      {"sierra no-header\ntimbres timbre:A*65\n", 0, true},
  };
  for (const patch_data_case& c : cases) {
    SCOPED_TRACE(c.script);
    const bytes data = compiled(c.script);
    const patch_data_reading reading = read_patch_data(data);
    EXPECT_EQ(reading.passed_over, c.passed_over);
    EXPECT_EQ(reading.carried.damage.has_value(), c.damaged);
    if (c.damaged) continue;
    // The bytes passed over change nothing the driver sends.
    const bytes parts(data.begin(), data.end() - c.passed_over);
    EXPECT_EQ(reading.carried.bytes(data),
              patch_data_messages(parts).bytes(parts));
  }
}

TEST(SierraPatches, SendsNothingFromAFileOfOtherSizes) {
  const carried_messages carried =
      sierra_patch_messages(compiled("raw 89 00 00*491"));
  EXPECT_TRUE(carried.empty());
  ASSERT_TRUE(carried.damage);
  EXPECT_EQ(carried.damage->offset, 0u);
}

}  // namespace
}  // namespace velqora
