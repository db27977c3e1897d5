/*
 * Pins the script compiler to exact bytes and exact error messages. The low-level helpers,
 * roland_checksum, dt1_message and variable_length, are checked against literal values;
 * dt1_message then builds part of what a compiled script should give. The later tests cover whole
 * MIDI files, Sierra resources and the examples shipped with the program.
 */
#include "dump_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read_file.h"

namespace velqora::dump_builder {
namespace {

// The checksum brings the sum to a multiple of 128. 40 + 00 + 7F + 00 is BF hex, 191, which leaves
// 63, and 128 - 63 = 65, or 41 hex.
TEST(DumpBuilder, ChecksumMakesAddressAndDataSumToZero) {
  // A Roland GS reset: F0 41 10 42 12 40 00 7F 00 41 F7.
  EXPECT_EQ(roland_checksum(bytes{0x40, 0x00, 0x7F, 0x00}), 0x41);
  // A sum that is already a multiple of 128 must give 0 and not 128, which would not fit in a
  // seven-bit data byte.
  EXPECT_EQ(roland_checksum(bytes{}), 0x00);
  EXPECT_EQ(roland_checksum(bytes{0x80}), 0x00);
  // Address and data add up to 262, which leaves 6 modulo 128, so the checksum is 122, or 7A hex.
  // The F0, the four bytes after it and the closing F7 stay out of the sum.
  const bytes message = dt1_message({0x05, 0x01, 0x02}, bytes{0x7F, 0x7F});
  EXPECT_EQ(message, (bytes{0xF0, 0x41, 0x10, 0x16, 0x12, 0x05, 0x01, 0x02,
                            0x7F, 0x7F, 0x7A, 0xF7}));
}

// One script covers comments, escapes in text, repeats, and a dt1 that runs on over an indented
// line. The three numbers of the patch item grow to 8 bytes, and "ab"/4 is padded with spaces to
// 4, so the message carries 12 data bytes.
TEST(DumpBuilder, CompilesScripts) {
  std::string error;
  const auto dump = compile_script(
      "# comment\n"
      "raw F0 \"A\\\"\\r\\n\\x7f\" 00*3  # trailing comment\n"
      "dt1 05 00 00 patch:2:7:24\n"
      "  \"ab\"/4\r\n",
      error);
  ASSERT_TRUE(dump) << error;
  bytes expected = {0xF0, 'A', '"', '\r', '\n', 0x7F, 0, 0, 0};
  const bytes data = {2, 7, 24, 50, 12, 0, 1, 0, 'a', 'b', ' ', ' '};
  const bytes message = dt1_message({0x05, 0x00, 0x00}, data);
  expected.insert(expected.end(), message.begin(), message.end());
  EXPECT_EQ(*dump, expected);
  EXPECT_EQ(compile_script("raw timbre:Lead_1", error)->size(), 246u);
  // The same message as in the checksum test, with 7B where the right checksum is 7A.
  EXPECT_EQ(*compile_script("dt1-wrong-checksum 05 01 02 7F 7F", error),
            (bytes{0xF0, 0x41, 0x10, 0x16, 0x12, 0x05, 0x01, 0x02, 0x7F, 0x7F,
                   0x7B, 0xF7}));
}

TEST(DumpBuilder, NamesTheLineOfAFault) {
  const std::pair<const char*, const char*> cases[] = {
      {"raw F0\nraw G1\n", "line 2: bad item G1"},
      {"  F0\n", "line 1: continuation without a directive"},
      {"send F0\n", "line 1: unknown directive send"},
      {"dt1 05 00\n", "line 1: dt1 needs a three-byte address"},
      {"raw \"open\n", "line 1: unterminated text"},
      {"raw patch:1:x:2\n", "line 1: bad patch entry patch:1:x:2"},
      {"track\n",
       "line 1: track needs an smf, rmi, xmi, wrk or sierra section"},
      {"smf 1\n", "line 1: smf needs FORMAT DIVISION"},
      {"smf 0 96\ndelta 0 90 3C 40\n", "line 2: delta needs a track"},
      {"smf 0 96\ntrack 00\n", "line 2: track takes no items"},
      {"smf 0 96\nchunk XF\n", "line 2: a chunk type has 4 characters"},
      {"smf 0 96\ntrack\npacket 0 01 | 02\n",
       "line 3: a split | needs sysex or sysex-dt1"},
      {"sierra maybe\n", "line 1: sierra needs header or no-header"},
      {"sierra header\npatches 1-48 00\n",
       "line 2: patches needs 384 bytes, not 1"},
      {"sierra header\nrhythm 00*256\n",
       "line 1: rhythm and partial-reserve go together"},
  };
  for (const auto& [script, message] : cases) {
    std::string error;
    EXPECT_FALSE(compile_script(script, error)) << script;
    EXPECT_EQ(error, message) << script;
  }
}

// Seven bits go in each byte, highest first, with the top bit set on all but the last: 80 hex is 1
// * 128 + 0, hence 81 00. 0FFFFFFF is the most that four bytes hold, and the next value takes a
// fifth.
TEST(DumpBuilder, WritesNumbersAsMidiFilesDo) {
  const std::pair<std::uint32_t, bytes> cases[] = {
      {0x00, {0x00}},
      {0x7F, {0x7F}},
      {0x80, {0x81, 0x00}},
      {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
      {0x10000000, {0x81, 0x80, 0x80, 0x80, 0x00}},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(variable_length(value), expected) << value;
  }
}

// Declared numbers may differ from the content: tracks=3 stands in the header above two tracks,
// the meta event claims 5 bytes it does not have, and the last track claims 9 with none following.
TEST(DumpBuilder, CompilesMidiFiles) {
  std::string error;
  const auto file = compile_script(
      "smf 1 96 tracks=3\n"
      "chunk XFIH 01\n"
      "track\n"
      "delta 0 90 3C 40\n"
      "delta 128 3C 00\n"
      "sysex-dt1 0 20 00 00 41 |2 42\n"
      "packet 0 F7\n"
      "escape-dt1 0 20 00 00\n"
      "meta 0 2F length=5\n"
      "end-of-track 0\n"
      "track length=9\n",
      error);
  ASSERT_TRUE(file) << error;
  const bytes first_packet = {0xF0, 0x08, 0x41, 0x10, 0x16,
                              0x12, 0x20, 0x00, 0x00, 0x41};
  // The first track's length, 32 hex, is the 50 bytes from its first delta to its end-of-track.
  // The split message declares 8 bytes in its first packet, not counting F0. Its checksum covers
  // both packets: 20 + 41 + 42 is A3 hex, 163, which leaves 35, and 128 - 35 = 93, or 5D.
  const bytes expected = concat({
      {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3, 0, 96},
      {'X', 'F', 'I', 'H', 0, 0, 0, 1, 0x01},
      {'M', 'T', 'r', 'k', 0, 0, 0, 0x32},
      {0x00, 0x90, 0x3C, 0x40, 0x81, 0x00, 0x3C, 0x00, 0x00},
      first_packet,
      {0x02, 0xF7, 0x03, 0x42, 0x5D, 0xF7},  // the rest: data, checksum, F7
      {0x00, 0xF7, 0x01, 0xF7},
      {0x00, 0xF7, 0x0A, 0xF0, 0x41, 0x10, 0x16, 0x12, 0x20, 0x00, 0x00, 0x60,
       0xF7},
      {0x00, 0xFF, 0x2F, 0x05},
      {0x00, 0xFF, 0x2F, 0x00},
      {'M', 'T', 'r', 'k', 0, 0, 0, 9},
  });
  EXPECT_EQ(*file, expected);
}

// The script gives its parts in a different order from the resource, which has the header, a
// 492-byte block, the timbres, the second patches, then rhythm and partial reserve, and the raw
// bytes last.
TEST(DumpBuilder, CompilesSierraResourcesInTheirOwnOrder) {
  std::string error;
  const auto resource = compile_script(
      "sierra header\n"
      "partial-reserve 03*9\n"
      "rhythm 7F*256\n"
      "patches 49-96 patch:1:0:24*48\n"
      "timbres timbre:A*2\n"
      "before-text \"Before\"\n"
      "raw EE\n",
      error);
  ASSERT_TRUE(resource) << error;
  const bytes& r = *resource;
  ASSERT_EQ(r.size(), 2u + 492 + 2 * 246 + 2 + 384 + 2 + 256 + 9 + 1);
  EXPECT_EQ(bytes(r.begin(), r.begin() + 2), (bytes{0x89, 0x00}));
  EXPECT_EQ(std::string(r.begin() + 2, r.begin() + 42),
            std::string(20, ' ') + "Before" + std::string(14, ' '));
  // The last byte of the 492-byte block matches the two timbres of the script.
  EXPECT_EQ(r[2 + 491], 2);
  // The first marker follows the timbres, at 2 + 492 + 492 = 986. The second comes 386 bytes
  // later, after the 2 marker bytes and 384 bytes of patches.
  const std::size_t markers = 2 + 492 + 2 * 246;
  EXPECT_EQ(bytes(r.begin() + markers, r.begin() + markers + 2),
            (bytes{0xAB, 0xCD}));
  EXPECT_EQ(bytes(r.begin() + markers + 386, r.begin() + markers + 388),
            (bytes{0xDC, 0xBA}));
  EXPECT_EQ(r.back(), 0xEE);
  EXPECT_EQ(compile_script("sierra no-header", error)->size(), 492u);
}

// The shipped files must match byte for byte, so a change to the compiler's output or to an
// example script needs the example file built again.
TEST(DumpBuilder, TheBundledExamplesAreTheirScriptsCompiled) {
  const std::pair<const char*, const char*> examples[] = {
      {"demo.dump", "demo.syx"},
      {"song.dump", "song.mid"},
      {"sierra.dump", "PATCH.001"},
  };
  for (const auto& [script, file] : examples) {
    SCOPED_TRACE(script);
    const std::string folder = VELQORA_SOURCE_DIR "/examples/";
    std::string error;
    const auto dump =
        compile_script(testing::read_file(folder + script), error);
    ASSERT_TRUE(dump) << error;
    const std::string shipped = testing::read_file(folder + file);
    // read_file gives an empty string for a file it cannot read, so this tells a missing example
    // from a differing one.
    EXPECT_FALSE(shipped.empty());
    EXPECT_EQ(std::string(dump->begin(), dump->end()), shipped);
  }
}

}  // namespace
}  // namespace velqora::dump_builder
