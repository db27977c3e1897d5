/*
 * Feeds hand-built dumps to message_reader and checks which messages it hands out and what
 * report_oddities says of the rest. Two helpers drain the reader: one under the classic rule,
 * where a damaged message can still be returned with flags set, and one under the device rule,
 * where only whole messages with a right checksum come back. Damage is counted in the
 * dump_oddities passed to each next() call, so reports are made after the last call. The final
 * test walks one dump under the classic rule and compares both readings step by step.
 */
#include "dump/message_scan.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "carriers/carried_messages.h"
#include "dump_builder.h"
#include "recording_channels.h"

namespace velqora {
namespace {

using bytes = std::vector<std::uint8_t>;
using dump_builder::concat;

// The offsets expected in the tests rest on this layout: five header bytes, three address bytes,
// the data, a checksum and F7, so a message is ten bytes longer than its data. Three data bytes
// make 13.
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

// Reads under the classic rule and keeps what the tests look at. The oddities cover the whole
// dump, messages that are not kept included.
survey read_all(const bytes& dump) {
  survey s;
  memory_source source(dump);
  message_reader reader(source, reading_rule::classic);
  framed_message framed;
  while (reader.next(framed, s.oddities)) {
    // A step may carry the device's reading alone, as when a real-time byte stands in the header.
    // Such a message has no classic form to keep.
    if (framed.classic == nullptr) continue;
    dt1_message m = *framed.classic;
    // The bytes must be copied before the next call to the reader. A std::list leaves its elements
    // in place as it grows, so the data of messages stored earlier stays where they refer to it.
    m.data = s.data.emplace_back(m.data.begin(), m.data.end());
    if (m.area == patch_memory_area) s.patch_messages.push_back(m);
    if (m.area == timbre_memory_area) s.timbre_messages.push_back(m);
  }
  // Returning by move or in place keeps the list's elements where they are. In a copy of a survey,
  // the messages would still refer to the first one's list.
  return s;
}

// The four messages start at 0, 13, 23 and 35. The second is ended by the F0 of the third and the
// last by the end of the dump, so both ways of losing an F7 are covered.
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
  // The two cut messages do not count here: without an F7 no byte is known to be the checksum, so
  // there is nothing to judge.
  EXPECT_EQ(survey.oddities.wrong_checksum.count, 0u);

  const dt1_message& cut = survey.patch_messages[1];
  EXPECT_EQ(cut.offset, 13u);
  // With no F7, both bytes after the address are data. In a complete message the last byte before
  // F7 is the checksum and is left out, as in the first message above.
  EXPECT_EQ(bytes(cut.data.begin(), cut.data.end()), (bytes{1, 2}));
  EXPECT_FALSE(cut.complete);
  EXPECT_EQ(cut.area_offset(), 8u);

  EXPECT_EQ(survey.timbre_messages[0].offset, 23u);
  // Address bytes hold seven bits, so the middle one counts in steps of 128: 2 * 128 + 0 = 256.
  EXPECT_EQ(survey.timbre_messages[0].area_offset(), 256u);
  const dt1_message& at_end = survey.patch_messages[2];
  EXPECT_EQ(bytes(at_end.data.begin(), at_end.data.end()), (bytes{7}));
  // The messages at 13 and 35. Only the first offset is kept, whatever the count.
  EXPECT_EQ(survey.oddities.cut_short.count, 2u);
  EXPECT_EQ(survey.oddities.cut_short.first_offset, 13u);
}

struct oddity_case {
  const char* why;
  bytes dump;
  std::string diagnostics;
};

// The expected text is the whole report, so a row also fails on a warning too many. Each kind
// gives one line with its count and the offset of its first message.
TEST(MessageReader, ReportsEachKindOfOddityOnce) {
  bytes bad_sum = dt1(0x05, 0, 0, bytes{1, 2});
  // The checksum is the last byte but one. Flipping its lowest bit keeps it below 0x80, so the
  // message is still framed as before and only the sum is wrong.
  bad_sum[bad_sum.size() - 2] ^= 1;
  // Two rows worked out: address 05 07 7C is offset 7 * 128 + 124 = 1020, so eight bytes end at
  // 1028, past the 1024 bytes of 128 patches. In the last row the messages take 11 and 12 bytes,
  // which puts the third at 23, or 0x17.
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

// The data sets the device takes from `dump`, read `block` bytes at a time,
// one line each ("05 00 08: 01 02"), and what is said of the dump.
struct device_reading {
  std::string messages;
  std::string diagnostics;
};

// The reader passes over damaged messages without returning them, so the oddities are complete,
// and can be reported, only once next() has returned false.
device_reading read_as_device(const bytes& dump, std::size_t block) {
  device_reading reading;
  memory_source source(dump, block);
  message_reader reader(source, reading_rule::device);
  dump_oddities oddities;
  framed_message framed;
  while (reader.next(framed, oddities)) {
    // Under the device rule a returned message is expected to have the device's reading alone,
    // which is why framed.device is used without a check.
    EXPECT_EQ(framed.classic, nullptr);
    const dt1_message& m = *framed.device;
    EXPECT_TRUE(m.complete && !m.wrong_checksum);
    std::string line = hex_byte(m.area) + " " + hex_byte(m.middle) + " " +
                       hex_byte(m.low) + ":";
    for (const std::uint8_t byte : m.data) line += " " + hex_byte(byte);
    reading.messages += line + "\n";
  }
  testing::recording_channels out;
  report_oddities(oddities, out);
  reading.diagnostics = out.diagnostics;
  return reading;
}

// Inserts before index `at`, which becomes the new byte's offset in the message. In nested calls
// the outer index counts the byte already inserted: F8 at 9 moves the checksum of `patch` from 11
// to 12, so FE at 12 lands just before it.
bytes with_byte_at(bytes message, std::size_t at, std::uint8_t byte) {
  message.insert(message.begin() + static_cast<std::ptrdiff_t>(at), byte);
  return message;
}

// F8 to FF may stand anywhere inside a message and are only counted. Any other status byte except
// F7 ends the message, which then writes nothing.
TEST(MessageReader, FramesAsTheDeviceDoes) {
  const bytes patch = dt1(0x05, 0, 0x08, bytes{1, 2, 3});
  const bytes timbre = dt1(0x08, 2, 0, bytes{'A', 'b'});
  // Without its checksum and F7: 11 bytes, ending in the last data byte.
  const bytes cut = bytes(patch.begin(), patch.end() - 2);
  struct framing_case {
    const char* why;
    bytes dump;
    std::string messages;
    std::string diagnostics;
  };
  // Offsets count every byte of the dump, real-time bytes included. `timbre` takes 12 bytes, so
  // where an address is cut short the message starts at 0xc and its FE, four bytes on, is at 0x10.
  // A message that ends within its header counts as one for another device, and one that ends
  // within its address as cut short.
  const framing_case cases[] = {
      {"a last message cut short by the end of the input writes nothing",
       concat({timbre, cut}), "08 02 00: 41 62\n",
       "warning: 1 message is cut short: the MT-32 ignores it (first at "
       "offset 0xc)\n"},
      {"a message broken off by the next F0 writes nothing",
       concat({cut, timbre}), "08 02 00: 41 62\n",
       "warning: 1 message is cut short: the MT-32 ignores it (first at "
       "offset 0x0)\n"},
      {"a message broken off by a note writes nothing, nor does the rest",
       concat({cut, bytes{0x90, 0x3C, 0x40, 0x02, 0x7F, 0xF7}, timbre}),
       "08 02 00: 41 62\n",
       "warning: 1 message is cut short: the MT-32 ignores it (first at "
       "offset 0x0)\n"},
      {"F8 and FE inside the data are passed over, the checksum included",
       concat({with_byte_at(with_byte_at(patch, 9, 0xF8), 12, 0xFE), timbre}),
       "05 00 08: 01 02 03\n08 02 00: 41 62\n",
       "note: 2 real-time bytes inside messages were passed over, as the "
       "MT-32 passes them over (first at offset 0x9)\n"},
      {"a real-time byte in the header, the address or before F7",
       concat({with_byte_at(timbre, 2, 0xFE), with_byte_at(patch, 6, 0xF8),
               with_byte_at(timbre, timbre.size() - 1, 0xFF)}),
       "08 02 00: 41 62\n05 00 08: 01 02 03\n08 02 00: 41 62\n",
       "note: 3 real-time bytes inside messages were passed over, as the "
       "MT-32 passes them over (first at offset 0x2)\n"},
      {"each real-time byte of a run of them, wherever the input ends: a "
       "header cut short is no MT-32's",
       concat({timbre, bytes{0xF0, 0xFE, 0xFE, 0x41, 0xF8}}),
       "08 02 00: 41 62\n",
       "warning: 1 system-exclusive message for another device or model was "
       "passed over (first at offset 0xc)\n"
       "note: 3 real-time bytes inside messages were passed over, as the "
       "MT-32 passes them over (first at offset 0xd)\n"},
      {"an address cut short by the end of the input",
       concat({timbre, bytes{0xF0, 0x41, 0x10, 0x16, 0xFE, 0x12, 0x05}}),
       "08 02 00: 41 62\n",
       "warning: 1 message is cut short: the MT-32 ignores it (first at "
       "offset 0xc)\n"
       "note: 1 real-time byte inside a message was passed over, as the "
       "MT-32 passes it over (first at offset 0x10)\n"},
      {"a real-time byte mends no message that a status byte breaks",
       concat({with_byte_at(cut, 9, 0xFE), bytes{0xB0, 0x07, 0x64}, timbre}),
       "08 02 00: 41 62\n",
       "warning: 1 message is cut short: the MT-32 ignores it (first at "
       "offset 0x0)\n"
       "note: 1 real-time byte inside a message was passed over, as the "
       "MT-32 passes it over (first at offset 0x9)\n"},
      {"real-time bytes between messages are nothing to the messages",
       concat({patch, bytes{0xFE, 0xF8}, timbre}),
       "05 00 08: 01 02 03\n08 02 00: 41 62\n", ""},
      {"with its real-time byte passed over, a wrong checksum is still wrong",
       with_byte_at(
           [&] {
             bytes wrong = patch;
             wrong[wrong.size() - 2] ^= 1;
             return wrong;
           }(),
           9, 0xF8),
       "",
       "warning: 1 message has a wrong checksum: the MT-32 ignores it (first "
       "at offset 0x0)\n"
       "note: 1 real-time byte inside a message was passed over, as the "
       "MT-32 passes it over (first at offset 0x9)\n"},
      {"another header once its real-time byte is passed over",
       with_byte_at(dump_builder::dt1_message({0x05, 0, 0}, bytes{1}, 0x11), 3,
                    0xFE),
       "",
       "warning: 1 system-exclusive message for another device or model was "
       "passed over (first at offset 0x0)\n"
       "note: 1 real-time byte inside a message was passed over, as the "
       "MT-32 passes it over (first at offset 0x3)\n"},
  };
  for (const framing_case& c : cases) {
    // Any split of the input into reads frames alike.
    for (const std::size_t block :
         {std::size_t{1}, std::size_t{2}, std::size_t{5}, SIZE_MAX}) {
      // Block 1 puts a read boundary between all neighbouring bytes, and SIZE_MAX allows the whole
      // dump in one read. The diagnostics must match too, so offsets may not depend on where a
      // block starts.
      const device_reading reading = read_as_device(c.dump, block);
      EXPECT_EQ(reading.messages, c.messages) << c.why << ", block " << block;
      EXPECT_EQ(reading.diagnostics, c.diagnostics)
          << c.why << ", block " << block;
    }
  }
}

// Each next() call moves past one message and sets the pointer of each reading that accepts it,
// leaving the other null. The three messages give both, the device's alone and the classic one
// alone.
TEST(MessageReader, TheClassicRuleFramesBothReadingsInOneWalk) {
  // A patch message with active sensing in its data, a timbre message with
  // it in its header, and a message cut short by the end of the input.
  const bytes dump =
      concat({with_byte_at(dt1(0x05, 0, 0, bytes{1, 2, 3}), 10, 0xFE),
              with_byte_at(dt1(0x08, 0, 0, bytes{'N'}), 1, 0xFE),
              bytes{0xF0, 0x41, 0x10, 0x16, 0x12, 0x05, 0x00, 0x10, 0x07}});
  memory_source source(dump);
  message_reader reader(source, reading_rule::classic);
  dump_oddities oddities;
  framed_message framed;

  // The classic reading cuts the first message at FE; the device reads on.
  ASSERT_TRUE(reader.next(framed, oddities));
  ASSERT_NE(framed.classic, nullptr);
  ASSERT_NE(framed.device, nullptr);
  EXPECT_FALSE(framed.classic->complete);
  EXPECT_EQ(bytes(framed.classic->data.begin(), framed.classic->data.end()),
            (bytes{1, 2}));
  // In the dump FE stands between 2 and 3, so the device's data is not one unbroken run of the
  // input.
  EXPECT_EQ(bytes(framed.device->data.begin(), framed.device->data.end()),
            (bytes{1, 2, 3}));
  EXPECT_EQ(framed.device->offset, 0u);

  // A header the classic reading does not know: the device's alone.
  ASSERT_TRUE(reader.next(framed, oddities));
  // FE follows F0 directly, where the classic reading needs 41.
  EXPECT_EQ(framed.classic, nullptr);
  ASSERT_NE(framed.device, nullptr);
  EXPECT_EQ(framed.device->area, timbre_memory_area);
  EXPECT_EQ(bytes(framed.device->data.begin(), framed.device->data.end()),
            (bytes{'N'}));

  // Cut short: the classic reading's alone.
  ASSERT_TRUE(reader.next(framed, oddities));
  ASSERT_NE(framed.classic, nullptr);
  EXPECT_EQ(framed.device, nullptr);
  EXPECT_EQ(bytes(framed.classic->data.begin(), framed.classic->data.end()),
            (bytes{7}));
  EXPECT_FALSE(reader.next(framed, oddities));
  // Only the third message counts. The first is incomplete in the classic reading, but the device
  // gets it whole, so it is not reported as cut short.
  EXPECT_EQ(oddities.cut_short.count, 1u);
  // The FE in the first message's data and the one in the second's header.
  EXPECT_EQ(oddities.real_time_bytes.count, 2u);
}

}  // namespace
}  // namespace velqora
