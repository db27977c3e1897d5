/*
 * Packs sample data with the test packers in each listed SCI method, unpacks it and expects the
 * same bytes back. Hand-written streams then cover what a round trip can't show, since a packer
 * and an unpacker sharing one mistake would still agree. The unpacker takes the method, the packed
 * bytes and the declared size, and gives either the bytes or a refusal with a reason. The outcome
 * helper folds both into one string, so a single comparison checks the kind of result and its
 * contents.
 */
#include "carriers/sci/unpack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sci_pack.h"

namespace velqora {
namespace {

using bytes = std::vector<std::uint8_t>;
using dump_builder::dcl_settings;
using dump_builder::sci_pack;
using dump_builder::sci_pack_dcl;

constexpr sci_compression every_method[] = {
    sci_compression::stored,      sci_compression::lzw,
    sci_compression::huffman,     sci_compression::lzw1,
    sci_compression::dcl_implode, sci_compression::stac_lzs};

bytes from_hex(std::string_view hex) {
  bytes out;
  // The bound is i + 1 < size, not i < size - 1, because size is unsigned and would wrap for an
  // empty string. An odd last digit is dropped.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(
        std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

bytes from_text(std::string_view text) { return {text.begin(), text.end()}; }

bytes pseudo_random(std::size_t size, std::uint32_t seed) {
  bytes out(size);
  for (std::uint8_t& byte : out) {
    // The state wraps modulo 2^32. The top byte is taken since the low bits of such a generator
    // repeat after short cycles and would give the packers patterns to find.
    seed = seed * 1664525 + 1013904223;
    byte = static_cast<std::uint8_t>(seed >> 24);
  }
  return out;
}

// Like a set-up: names and parameter runs, repeated with small changes.
bytes setup_like(std::size_t size) {
  const std::string_view names[] = {"AcouPiano1", "Slap Bass ", "Strings   ",
                                    "Brass Sect", "Fantasy   "};
  bytes out;
  // Each round adds 58 bytes, a 10-byte name and 48 parameters, so the loop can overshoot and the
  // resize below trims it: 3000 bytes take 52 rounds, or 3016 bytes, and lose 16.
  for (std::uint32_t i = 0; out.size() < size; ++i) {
    const bytes name = from_text(names[i * 7 % 5]);
    out.insert(out.end(), name.begin(), name.end());
    for (std::uint32_t j = 0; j < 48; ++j) {
      out.push_back(static_cast<std::uint8_t>((i * j) % 5 == 0 ? i + j : 50));
    }
  }
  out.resize(size);
  return out;
}

// The bytes, or the reason, as text for readable failures.
std::string outcome(const std::variant<bytes, carrier_refusal>& result) {
  if (const auto* refusal = std::get_if<carrier_refusal>(&result)) {
    return "refused: " + refusal->reason;
  }
  const bytes& out = std::get<bytes>(result);
  return std::string(out.begin(), out.end());
}

struct sample {
  std::string name;
  bytes data;
};

// Blocks repeated from 1500, 3000 and 4500 bytes back: beyond the smaller
// DCL windows and STACpack's.
bytes far_repeats() {
  const bytes a = pseudo_random(1500, 6);
  const bytes b = pseudo_random(1500, 7);
  bytes out;
  // The blocks start at 0, 1500, 3000, 4500 and 6000. The second a lies 1500 past the first,
  // within a 2 KiB window but not a 1 KiB one; the last a and b lie 3000 past their nearest
  // copies, which needs the 4 KiB window.
  for (const bytes* block : {&a, &a, &b, &a, &b}) {
    out.insert(out.end(), block->begin(), block->end());
  }
  return out;
}

std::vector<sample> samples() {
  return {
      {"empty", {}},
      {"one byte", {0x5A}},
      {"a run", bytes(5000, 0x00)},
      {"text", from_text("The MT-32 set-up of the game, patch 1, in its "
                         "volume; the set-up of the game, patch 1 again.")},
      {"set-up like", setup_like(3000)},
      // Random bytes make about one LZW code each: these go past the
      // changes to 10, 11 and 12 bits and the reset of a full table.
      {"random 600", pseudo_random(600, 1)},
      {"random 1200", pseudo_random(1200, 2)},
      {"random 2300", pseudo_random(2300, 3)},
      {"random 4200", pseudo_random(4200, 4)},
      {"random 20 KB", pseudo_random(20480, 5)},
      {"set-up like 20 KB", setup_like(20480)},
      {"far repeats", far_repeats()},
  };
}

TEST(SciUnpackRoundTrip, EveryMethodGivesBackWhatItPacked) {
  for (const sci_compression method : every_method) {
    for (const sample& s : samples()) {
      SCOPED_TRACE(std::string(compression_name(method)) + ", " + s.name);
      const bytes packed = sci_pack(method, s.data);
      const auto unpacked = sci_unpack(method, packed, s.data.size());
      // This has to be an assertion, as std::get throws on a refusal. Comparing inside EXPECT_TRUE
      // keeps the raw bytes out of the failure output.
      ASSERT_TRUE(std::holds_alternative<bytes>(unpacked)) << outcome(unpacked);
      EXPECT_TRUE(std::get<bytes>(unpacked) == s.data);
    }
  }
}

TEST(SciUnpackRoundTrip, DclInBothLiteralModesAndEveryWindow) {
  for (const bool ascii : {false, true}) {
    for (const std::uint8_t window_bits : {4, 5, 6}) {
      for (const sample& s : samples()) {
        SCOPED_TRACE(s.name + (ascii ? ", ASCII" : ", binary") + ", k " +
                     std::to_string(window_bits));
        const bytes packed = sci_pack_dcl(s.data, {ascii, window_bits});
        // The settings are not passed on: the unpacker has to take the literal mode and the window
        // from the first two bytes of the stream.
        const auto unpacked =
            sci_unpack(sci_compression::dcl_implode, packed, s.data.size());
        ASSERT_TRUE(std::holds_alternative<bytes>(unpacked))
            << outcome(unpacked);
        EXPECT_TRUE(std::get<bytes>(unpacked) == s.data);
      }
    }
  }
}

// Streams written bit by bit outside the packers, and what ScummVM's
// unpackers make of them.
TEST(SciUnpackKnownAnswers, StreamsDecodeAsScummVMDecodesThem) {
  // The near copy of 200 reads from 2 back, so it overlaps its own output: 2 literals and 200
  // copied bytes make the 202 here. After a literal z, the far copy gives "yxyx", a copy of 2 from
  // 5 back gives "zy", and 6 from 1 back give the last y's.
  std::string lzs_answer;
  for (int i = 0; i < 101; ++i) lzs_answer += "xy";
  lzs_answer += "zyxyxzyyyyyyy";
  // Both LZW streams carry the codes 0x41, 0x42, 0x102, 0x104 and the end code 0x101, low bit
  // first in one and high bit first in the other. They give A, B, AB and ABA: 0x104 is used before
  // it is finished, so it must be the previous string AB plus its own first byte.
  const struct {
    sci_compression method;
    std::string_view packed;
    std::string answer;
  } cases[] = {
      // 'A', 'B', 0x102 ("AB"), then 0x104, the entry being made.
      {sci_compression::lzw, "418408241810", "ABABABA"},
      {sci_compression::lzw1, "2090A0504808", "ABABABA"},
      // Leaves 'a' (0) and 'b' (10), an escaped 'Z', the end on 'a'.
      {sci_compression::huffman, "04610012610000106200535AD840", "abbaZ"},
      // Binary, 1 KiB: "abc", copies of 2 (from 3 back), 15 and 40.
      {sci_compression::dcl_implode, "0004C28819DB8D5FE885404FC03F",
       "abcabcabcabcabcabcabzbcabcabcabcabcabcabzbcabcabcabcabcabcabz"},
      // ASCII literals, 2 KiB: a copy of 6 from 7 back and one of 2.
      {sci_compression::dcl_implode, "01056CCBD634C7D70D28F702FE01",
       "Sierra Sierra!a!"},
      // A near copy of 200, a far one from 150 back, near ones of 2 and 6.
      {sci_compression::stac_lzs, "3C1E705FFFFFFFFFFFFF87A84B585303B800",
       lzs_answer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.packed);
    EXPECT_EQ(
        outcome(sci_unpack(c.method, from_hex(c.packed), c.answer.size())),
        c.answer);
  }
}

// 300 byte codes, the first `narrow` of them 9 bits wide and the rest 10, a
// reset, a 'Z' in 9 bits again and the end; packed here, not by the packers.
bytes byte_codes(bool lsb_first, std::size_t narrow) {
  std::vector<bool> bits;
  const auto put = [&bits, lsb_first](std::uint32_t code, unsigned width) {
    for (unsigned i = 0; i < width; ++i) {
      bits.push_back((code >> (lsb_first ? i : width - 1 - i)) & 1);
    }
  };
  // 37 is odd, so i * 37 % 256 passes through all 256 byte values before it repeats. No code here
  // names a table entry, yet the table still fills and so drives the code width.
  for (std::uint32_t i = 0; i < 300; ++i)
    put(i * 37 % 256, i < narrow ? 9 : 10);
  // The reset itself is still 10 bits wide; the width falls back to 9 for the code after it.
  put(0x100, 10);
  put('Z', 9);
  put(0x101, 9);
  bytes out((bits.size() + 7) / 8);
  for (std::size_t i = 0; i < bits.size(); ++i) {
    out[i / 8] |= bits[i] << (lsb_first ? i % 8 : 7 - i % 8);
  }
  return out;
}

// ScummVM reads 255 such codes in 9 bits in SCI0 LZW and 254 in LZW1, and
// fails or garbles the data with one more or one fewer.
TEST(SciUnpackKnownAnswers, CodesWidenWhereScummVMWidensThem) {
  std::string answer;
  for (std::uint32_t i = 0; i < 300; ++i) answer += char(i * 37 % 256);
  answer += 'Z';
  // The first code completes no table entry, so 255 codes complete 254, from 0x102 to 0x1FF, and
  // use up what 9 bits can name. LZW1 widens one code sooner.
  EXPECT_EQ(outcome(sci_unpack(sci_compression::lzw, byte_codes(true, 255),
                               answer.size())),
            answer);
  EXPECT_EQ(outcome(sci_unpack(sci_compression::lzw1, byte_codes(false, 254),
                               answer.size())),
            answer);
  // With 254 the 255th code is written in 10 bits but read in 9; with 256 the 256th is written in
  // 9 but read in 10. Only inequality is asked for, since the result may be a refusal or wrong
  // bytes.
  for (const std::size_t narrow : {254, 256}) {
    EXPECT_NE(outcome(sci_unpack(sci_compression::lzw, byte_codes(true, narrow),
                                 answer.size())),
              answer);
  }
  for (const std::size_t narrow : {253, 255}) {
    EXPECT_NE(outcome(sci_unpack(sci_compression::lzw1,
                                 byte_codes(false, narrow), answer.size())),
              answer);
  }
}

TEST(SciUnpackRefusals, DamageAndWrongSizesAreRefused) {
  struct refusal_case {
    sci_compression method;
    bytes packed;
    std::size_t declared;
    std::string reason;
  };
  // The reasons quote numbers from the streams. In 30E05C00 a literal is followed by a copy of 3
  // from 1 back, and 1 + 3 exceeds the declared 2. In 410802 the codes are 0x41 and 0x104, though
  // after one code the table has only got to 0x102.
  std::vector<refusal_case> cases = {
      {sci_compression::stored,
       {1, 2, 3},
       4,
       "the stored data holds 3 bytes, not the 4 declared"},
      {sci_compression::lzw, from_hex("0201"), 1,
       "the LZW data holds code 0x102 before that table entry exists"},
      {sci_compression::lzw, from_hex("410802"), 2,
       "the LZW data holds code 0x104 before that table entry exists"},
      {sci_compression::lzw1, from_hex("20C0C0"), 3,
       "the LZW1 data holds code 0x103 past entry 0x102 of its table"},
      {sci_compression::lzw1, from_hex("8000"), 1,
       "the LZW1 data starts with code 0x100 where a byte must come"},
      {sci_compression::huffman, from_hex("0100002000"), 1,
       "the Huffman data steps past its node table"},
      {sci_compression::huffman, from_hex("0300"), 1,
       "the Huffman data ends early"},
      {sci_compression::dcl_implode, from_hex("0206"), 1,
       "the DCL data has literal mode 2, neither binary (0) nor ASCII (1)"},
      {sci_compression::dcl_implode, from_hex("0007"), 1,
       "the DCL data has window size 7, not 4, 5 or 6"},
      {sci_compression::dcl_implode, from_hex("0103"), 1,
       "the DCL data has window size 3, not 4, 5 or 6"},
      {sci_compression::dcl_implode, from_hex("00061F08F807"), 3,
       "the DCL data copies from distance 1 with only 0 bytes out"},
      {sci_compression::dcl_implode, from_hex("0006C23E10F00F"), 2,
       "the DCL data copies 3 bytes after 1, past the 2 bytes declared"},
      {sci_compression::stac_lzs, from_hex("C280"), 2,
       "the STACpack data copies from distance 5 with only 0 bytes out"},
      {sci_compression::stac_lzs, from_hex("8000"), 2,
       "the STACpack data copies from distance 0 with only 0 bytes out"},
      {sci_compression::stac_lzs, from_hex("30E05C00"), 2,
       "the STACpack data copies 3 bytes after 1, past the 2 bytes declared"},
  };
  // The last byte is new, so every method ends on a code for it alone.
  bytes data = setup_like(2000);
  data.push_back(0xF7);
  for (const sci_compression method : every_method) {
    if (method == sci_compression::stored) continue;
    const std::string name = "the " + std::string(compression_name(method));
    const bytes packed = sci_pack(method, data);
    const bytes cut(packed.begin(), packed.begin() + packed.size() / 2);
    cases.push_back({method, cut, data.size(), name + " data ends early"});
    cases.push_back({method, {}, 1, name + " data ends early"});
    cases.push_back(
        {method, packed, data.size() + 1,
         name + " data ends after 2001 of the 2002 bytes declared"});
    // If the stream ended on a copy instead of a single byte, DCL and STACpack would answer with
    // the message for copies past the declared size.
    cases.push_back({method, packed, data.size() - 1,
                     name + " data holds more than the 2000 bytes declared"});
  }
  for (const refusal_case& c : cases) {
    SCOPED_TRACE(std::string(compression_name(c.method)) + ", " +
                 std::to_string(c.packed.size()) + " bytes packed");
    EXPECT_EQ(outcome(sci_unpack(c.method, c.packed, c.declared)),
              "refused: " + c.reason);
  }
}

TEST(SciUnpackEnds, PaddingAndAMissingEndCodeAfterTheLastByteAreFine) {
  const bytes data = from_text("patch 1");
  for (const sci_compression method : every_method) {
    SCOPED_TRACE(compression_name(method));
    bytes packed = sci_pack(method, data);
    const auto whole = sci_unpack(method, packed, data.size());
    EXPECT_EQ(outcome(whole), "patch 1");
    // Bytes past the end code are never read.
    packed.push_back(0xFF);
    // Stored data has no end code, so the added byte would count as data.
    if (method != sci_compression::stored) {
      EXPECT_EQ(outcome(sci_unpack(method, packed, data.size())), "patch 1");
    }
  }
  // "ab" without an end code: 18 bits and 6 of padding.
  EXPECT_EQ(outcome(sci_unpack(sci_compression::lzw, from_hex("61C400"), 2)),
            "ab");
  // Two literals of 9 bits are followed by 6 zero bits. The declared size is reached before the
  // padding could be taken for the start of another literal.
  EXPECT_EQ(
      outcome(sci_unpack(sci_compression::stac_lzs, from_hex("309880"), 2)),
      "ab");
}

// The refusal test builds expected text such as "the LZW data ends early" from these names, so
// changing one changes those expectations too.
TEST(SciUnpackNames, NameEveryMethodForMessages) {
  EXPECT_EQ(compression_name(sci_compression::stored), "stored");
  EXPECT_EQ(compression_name(sci_compression::lzw), "LZW");
  EXPECT_EQ(compression_name(sci_compression::huffman), "Huffman");
  EXPECT_EQ(compression_name(sci_compression::lzw1), "LZW1");
  EXPECT_EQ(compression_name(sci_compression::dcl_implode), "DCL");
  EXPECT_EQ(compression_name(sci_compression::stac_lzs), "STACpack");
}

}  // namespace
}  // namespace velqora
