/*
 * Checks which opening bytes make a dump count as an MT-32 dump, and how a field is cut out of a
 * dump. Each header case gets its own recording_channels, so the texts compared belong to that
 * case alone. Acceptance writes the same text to both channels, while a refusal is worded
 * differently in each.
 */
#include "dump/signatures.h"

#include <gtest/gtest.h>

#include <vector>

#include "dump_builder.h"
#include "recording_channels.h"

namespace velqora {
namespace {

using bytes = std::vector<std::uint8_t>;

struct header_case {
  const char* why;
  bytes dump;
  bool valid;
};

TEST(IsMt32Dump, AcceptsOnlyTheMt32Dt1HeaderAtTheStart) {
  const bytes later_dt1 = dump_builder::dt1_message({0x05, 0, 0}, bytes(8, 0));
  // A complete message with manufacturer byte 43, closed by F7, comes before a valid DT1 message.
  // Only offset 0 counts, so a search through the bytes would wrongly accept this dump.
  bytes other_first = {0xF0, 0x43, 0x10, 0x16, 0x12, 0x05, 0, 0, 0, 0xF7};
  other_first.insert(other_first.end(), later_dt1.begin(), later_dt1.end());
  const header_case cases[] = {
      {"empty file", {}, false},
      {"four header bytes", {0xF0, 0x41, 0x10, 0x16}, false},
      {"exactly the header", {0xF0, 0x41, 0x10, 0x16, 0x12}, true},
      {"DT1 to any area", dump_builder::dt1_message({0x03, 0, 0}, bytes{1}),
       true},
      {"not system exclusive", {0xF1, 0x41, 0x10, 0x16, 0x12}, false},
      {"another manufacturer, MT-32 DT1 later", other_first, false},
      {"device ID 11", {0xF0, 0x41, 0x11, 0x16, 0x12}, false},
      {"another model", {0xF0, 0x41, 0x10, 0x42, 0x12}, false},
      {"RQ1 instead of DT1", {0xF0, 0x41, 0x10, 0x16, 0x11}, false},
  };
  for (const auto& c : cases) {
    testing::recording_channels out;
    EXPECT_EQ(is_mt32_dump(c.dump, out), c.valid) << c.why;
    if (c.valid) {
      EXPECT_EQ(out.console, "MT-32 sysex header found!\n") << c.why;
      EXPECT_EQ(out.run_log, "MT-32 sysex header found!\n") << c.why;
    } else {
      EXPECT_EQ(out.console, "Not a valid MT-32 SysEx file.\nAborting...\n")
          << c.why;
      EXPECT_EQ(out.run_log,
                "MT-32 sysex header not found. Not a valid MT-32 SysEx "
                "file.\nAborting...\n")
          << c.why;
    }
  }
}

TEST(FieldAt, CutsAFieldWhereTheFileEnds) {
  const bytes dump = {1, 2, 3, 4};
  EXPECT_EQ(field_at(dump, 1, 2).size(), 2u);
  // Offset 2 leaves 4 - 2 = 2 of the 10 bytes asked for. Offsets 4 and 50 leave none and must give
  // an empty field, not a wrapped size.
  EXPECT_EQ(field_at(dump, 2, 10).size(), 2u);
  EXPECT_EQ(field_at(dump, 4, 10).size(), 0u);
  EXPECT_EQ(field_at(dump, 50, 10).size(), 0u);
}

}  // namespace
}  // namespace velqora
