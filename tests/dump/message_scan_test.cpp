#include "dump/message_scan.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "dump_builder.h"
#include "recording_channels.h"

namespace velqora {
namespace {

using bytes = std::vector<std::uint8_t>;
using dump_builder::concat;

bytes dt1(std::uint8_t area, std::uint8_t middle, std::uint8_t low,
          bytes data) {
  return dump_builder::dt1_message({area, middle, low}, data);
}

struct survey {
  std::vector<dt1_message> patch_messages;
  std::vector<dt1_message> timbre_messages;
  dump_oddities oddities;
  // The messages' data, which the reader hands out only until its next one.
  std::list<bytes> data;
};

survey read_all(const bytes& dump) {
  survey s;
  memory_source source(dump);
  message_reader reader(source, reading_rule::classic);
  framed_message framed;
  while (reader.next(framed, s.oddities)) {
    if (framed.classic == nullptr) continue;
    dt1_message m = *framed.classic;
    m.data = s.data.emplace_back(m.data.begin(), m.data.end());
    if (m.area == patch_memory_area) s.patch_messages.push_back(m);
    if (m.area == timbre_memory_area) s.timbre_messages.push_back(m);
  }
  return s;
}

TEST(MessageReader, FramesDataUpToTheFirstStatusByte) {
  bytes cut_by_f0 = {0xF0, 0x41, 0x10, 0x16, 0x12, 0x05, 0x00, 0x08, 1, 2};
  const bytes dump =
      concat({dt1(0x05, 0, 0, bytes{1, 2, 3}), cut_by_f0,
              dt1(0x08, 2, 0, bytes{'A', 'b'}),
              bytes{0xF0, 0x41, 0x10, 0x16, 0x12, 0x05, 0, 0x10, 7}});
  const survey survey = read_all(dump);
  ASSERT_EQ(survey.patch_messages.size(), 3u);
  ASSERT_EQ(survey.timbre_messages.size(), 1u);

  const dt1_message& whole = survey.patch_messages[0];
  EXPECT_EQ(whole.offset, 0u);
  EXPECT_EQ(bytes(whole.data.begin(), whole.data.end()), (bytes{1, 2, 3}));
  EXPECT_TRUE(whole.complete);
  EXPECT_EQ(survey.oddities.wrong_checksum.count, 0u);

  const dt1_message& cut = survey.patch_messages[1];
  EXPECT_EQ(cut.offset, 13u);
  EXPECT_EQ(bytes(cut.data.begin(), cut.data.end()), (bytes{1, 2}));
  EXPECT_FALSE(cut.complete);
  EXPECT_EQ(cut.area_offset(), 8u);

  EXPECT_EQ(survey.timbre_messages[0].offset, 23u);
  EXPECT_EQ(survey.timbre_messages[0].area_offset(), 256u);
  const dt1_message& at_end = survey.patch_messages[2];
  EXPECT_EQ(bytes(at_end.data.begin(), at_end.data.end()), (bytes{7}));
  EXPECT_EQ(survey.oddities.cut_short.count, 2u);
  EXPECT_EQ(survey.oddities.cut_short.first_offset, 13u);
}

struct oddity_case {
  const char* why;
  bytes dump;
  std::string diagnostics;
};

TEST(MessageReader, ReportsEachKindOfOddityOnce) {
  bytes bad_sum = dt1(0x05, 0, 0, bytes{1, 2});
  bad_sum[bad_sum.size() - 2] ^= 1;
  const oddity_case cases[] = {
      {"a clean standard dump",
       concat({dt1(0x20, 0, 0, bytes(20, 'A')), dt1(0x08, 0, 0, bytes(246, 1)),
               dt1(0x05, 0, 0, bytes(256, 0)), dt1(0x03, 1, 0x10, bytes{1}),
               dt1(0x10, 0, 0, bytes{1}), dt1(0x04, 0, 0, bytes{1}),
               dt1(0x7F, 0, 0, bytes{1})}),
       ""},
      {"wrong checksums, counted with the first's offset",
       concat({dt1(0x05, 0, 0, bytes{1}), bad_sum, bad_sum}),
       "warning: 2 messages have a wrong checksum: the MT-32 ignores them "
       "(first at offset 0xb)\n"},
      {"F7 straight after the address: no checksum at all",
       bytes{0xF0, 0x41, 0x10, 0x16, 0x12, 0x05, 0, 0, 0xF7},
       "warning: 1 message has a wrong checksum: the MT-32 ignores it "
       "(first at offset 0x0)\n"},
      {"cut inside the address", bytes{0xF0, 0x41, 0x10, 0x16, 0x12, 0x05, 0},
       "warning: 1 message is cut short: the MT-32 ignores it (first at offset "
       "0x0)\n"},
      {"other manufacturers, models, devices and commands",
       concat(
           {dt1(0x05, 0, 0, bytes{1}),
            bytes{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0x33, 0xF7},
            bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0, 0x7F, 0, 0x41, 0xF7},
            dump_builder::dt1_message({0x05, 0, 0}, bytes{1}, 0x11),
            bytes{0xF0, 0x41, 0x10, 0x16, 0x11, 0x05, 0, 0, 0, 0, 1, 0, 0x7A,
                  0xF7}}),
       "warning: 4 system-exclusive messages for other devices or models were "
       "passed over (first at offset 0xb)\n"},
      {"areas the MT-32 lacks, writes past patch 127, address bytes of 8 bits",
       concat(
           {dt1(0x0C, 0, 0, bytes{1}), dt1(0x05, 7, 0x7C, bytes(8, 0)),
            bytes{0xF0, 0x41, 0x10, 0x16, 0x12, 0x05, 0x80, 0, 1, 0x7A, 0xF7}}),
       "warning: 3 messages write outside the MT-32's memory (first at offset "
       "0x0)\n"},
      {"kinds in a fixed order, whatever the file's",
       concat({dt1(0x0C, 0, 0, bytes{1}), bad_sum, bytes{0xF0, 0x7E, 0xF7}}),
       "warning: 1 message has a wrong checksum: the MT-32 ignores it "
       "(first at offset 0xb)\n"
       "warning: 1 system-exclusive message for another device or model was "
       "passed over (first at offset 0x17)\n"
       "warning: 1 message writes outside the MT-32's memory (first at offset "
       "0x0)\n"},
  };
  for (const auto& c : cases) {
    testing::recording_channels out;
    report_oddities(read_all(c.dump).oddities, out);
    EXPECT_EQ(out.diagnostics, c.diagnostics) << c.why;
    EXPECT_EQ(out.console, "") << c.why;
    EXPECT_EQ(out.run_log, "") << c.why;
  }
}

}  // namespace
}  // namespace velqora
