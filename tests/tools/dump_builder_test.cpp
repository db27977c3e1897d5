#include "dump_builder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "read_file.h"

namespace velqora::dump_builder {
namespace {

// Whether the device plays timbre parameters (246 bytes) as a sound, by the
// offsets of its timbre memory and what Munt's emulator does with them: a
// partial sounds when its bit of the partial mute byte (12) is set, its pair's
// structure (10, 11) is 0, two synthesized waves mixed, so that it needs no
// PCM sample, and its TVA level (41) and envelope levels (54 to 57, the last
// the sustain) are above 0; its TVA velocity sensitivity (42) is 50 or a
// little more, no cut at middle velocity, and its bias levels (44, 46) 12,
// no cut at any key; its TVF cutoff (23) is 50 or more, where the wave is
// not damped. Its pitch: WG coarse 36 (0) is the key, key follow (2) 11 one
// semitone a key, the pitch envelope's levels (16 to 19) end at 50, in tune.
void expect_sounds(std::span<const std::uint8_t> timbre) {
  ASSERT_EQ(timbre.size(), 246u);
  EXPECT_EQ(timbre[10], 0);
  EXPECT_EQ(timbre[11], 0);
  const std::uint8_t mute = timbre[12];
  EXPECT_TRUE(mute >= 1 && mute <= 15) << int{mute};
  EXPECT_EQ(timbre[13], 0);  // held notes sustain
  for (std::size_t p = 0; p < 4; ++p) {
    if (((mute >> p) & 1) == 0) continue;
    SCOPED_TRACE(p);
    const auto partial = timbre.subspan(14 + 58 * p, 58);
    EXPECT_GE(partial[0], 24);  // at most an octave down
    EXPECT_LE(partial[0], 60);
    EXPECT_EQ(partial[2], 11);
    EXPECT_LE(partial[4], 1);  // square or sawtooth
    for (std::size_t i = 16; i < 20; ++i) EXPECT_EQ(partial[i], 50);
    EXPECT_GE(partial[23], 50);
    EXPECT_LE(partial[23], 100);
    EXPECT_GT(partial[41], 0);
    EXPECT_LE(partial[41], 100);
    EXPECT_GE(partial[42], 50);
    EXPECT_LE(partial[42], 60);
    EXPECT_EQ(partial[44], 12);
    EXPECT_EQ(partial[46], 12);
    for (std::size_t i = 54; i < 58; ++i) {
      EXPECT_GT(partial[i], 0) << i;
      EXPECT_LE(partial[i], 100) << i;
    }
  }
}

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
      {"raw voice:harp:Harp\n", "line 1: bad voice voice:harp:Harp"},
      {"raw voice:pad\n", "line 1: bad voice voice:pad"},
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

TEST(DumpBuilder, VoicesSoundAndKeepTheirNames) {
  const auto kinds = voice_kinds();
  ASSERT_EQ(kinds.size(), 10u);
  for (std::string_view kind : kinds) {
    SCOPED_TRACE(kind);
    const auto voice = voice_parameters(kind, "Warm Pad");
    ASSERT_TRUE(voice);
    EXPECT_EQ(std::string(voice->begin(), voice->begin() + 10), "Warm Pad  ");
    expect_sounds(*voice);
  }
  // What tells the kinds apart: a pad swells (TVA time 1, partial byte 49),
  // keys and plucks strike at once; a bass is an octave down; a bell's second
  // partial rings an octave and a fifth up.
  const auto part = [](std::string_view kind, std::size_t offset,
                       std::size_t partial = 0) {
    return (*voice_parameters(kind, ""))[14 + 58 * partial + offset];
  };
  EXPECT_GE(part("pad", 49), 50);
  EXPECT_EQ(part("keys", 49), 0);
  EXPECT_EQ(part("pluck", 49), 0);
  EXPECT_EQ(part("bass", 0), 24);
  EXPECT_EQ(part("bell", 0, 1), 36 + 19);
  EXPECT_FALSE(voice_parameters("harp", "Harp"));
  // The placeholder timbre stays as it was: partial 1 alone, its envelope
  // levels 0, which the device plays as silence.
  const bytes placeholder = timbre_parameters("Warm Pad");
  EXPECT_EQ(placeholder[12], 1);
  EXPECT_EQ(placeholder[14 + 57], 0);
  std::string error;
  EXPECT_EQ(compile_script("raw voice:keys:Glass_Keys*2", error),
            concat({*voice_parameters("keys", "Glass Keys"),
                    *voice_parameters("keys", "Glass Keys")}))
      << error;
}

TEST(DumpBuilder, TheExampleTimbresSound) {
  const std::string syx =
      testing::read_file(VELQORA_SOURCE_DIR "/examples/demo.syx");
  const bytes dump(syx.begin(), syx.end());
  std::size_t timbres = 0;
  for (std::size_t at = 0; at + 8 < dump.size(); ++at) {
    // F0 41 10 16 12 08 (2k) 00: memory timbre k, 246 bytes, checksum, F7.
    if (dump[at] != 0xF0 || dump[at + 5] != 0x08) continue;
    SCOPED_TRACE(timbres);
    ASSERT_LE(at + 8 + 246 + 2, dump.size());
    EXPECT_EQ(dump[at + 6], 2 * timbres);
    EXPECT_EQ(dump[at + 8 + 246 + 1], 0xF7);
    expect_sounds(std::span<const std::uint8_t>(dump).subspan(at + 8, 246));
    ++timbres;
  }
  EXPECT_EQ(timbres, 64u);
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
