/*
 * Tests the reader of Cakewalk work files, then the script commands that build such files for the
 * tests. The reader's tests compile a script to bytes, read them, and compare the joined SysEx
 * stream, the first bank's name and the first damage found. The script tests compare compiled
 * bytes with layouts written out by hand. They matter to the reader's tests too, because those
 * compile the expected stream with the same compiler as the input.
 */
#include "carriers/cakewalk_work_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "carrier_reading.h"
#include "compiled_script.h"
#include "dump_builder.h"

namespace velqora {
namespace {

using bytes = std::vector<std::uint8_t>;

using testing::compiled;

// For files that should be readable. The reader's result can hold a carrier_refusal instead, so
// tests of refusals look at that result directly.
work_file_banks read(const bytes& file) {
  return testing::read_or_fail<work_file_banks>(read_cakewalk_work_file(file));
}

// A file, the .syx bytes it carries, the name of its first bank, and its
// damage ("" for none).
struct reading_case {
  // Shown by SCOPED_TRACE when a check of the case fails.
  const char* what;
  const char* file;
  // A script as well, compiled before it is compared; "" stands for a file that yields no SysEx
  // bytes.
  const char* stream;
  // First in the order the banks go out, not in the file: the opening case expects "Old bank",
  // number 2, though bank 7 stands before it. The script writes a space in a name as an
  // underscore.
  const char* first_bank_name;
  const char* fault;
};

// The cases cover bank order, then what is skipped, then damage. Damage does not empty the result:
// what could be read before or after it is still expected in the stream. Where a file has two
// faults, the one met first in the file is expected, so "Short" with size=30 is reported as naming
// too many bytes and not as a missing end chunk. Bank 1 still goes out before bank 2 there, though
// the damage is in bank 2.
const reading_case reading_cases[] = {
    {"banks of the three kinds go out in bank order, not file order",
     "wrk\n"
     "sysex-bank 44 7 New port=2\ndt1 20 00 00 \"C\"\n"
     "sysex-bank 6 2 Old_bank\ndt1 20 00 00 \"A\"\n"
     "sysex-bank 20 5 Second port=3 autosend\ndt1 20 00 00 \"B\"\n",
     "dt1 20 00 00 \"A\"\ndt1 20 00 00 \"B\"\ndt1 20 00 00 \"C\"", "Old bank",
     ""},
    {"banks of one number keep their file order",
     "wrk\n"
     "sysex-bank 44 1 First\ndt1 20 00 00 \"A\"\n"
     "sysex-bank 44 1 Again\ndt1 20 00 00 \"B\"\n"
     "sysex-bank 44 0 Lowest\ndt1 20 00 00 \"C\"\n",
     "dt1 20 00 00 \"C\"\ndt1 20 00 00 \"A\"\ndt1 20 00 00 \"B\"", "Lowest",
     ""},
    {"other chunks are passed over, whatever bytes they hold",
     "wrk\n"
     "wrk-chunk 2\n"
     "wrk-chunk 26 F0 41 10 16 12 20 00 00 \"X\" 00 F7 FF\n"
     "sysex-bank 20 1 Bank\ndt1 20 00 00 \"A\"\n",
     "dt1 20 00 00 \"A\"", "Bank", ""},
    {"a bank without data is not taken and names nothing",
     "wrk\nsysex-bank 44 0 Empty\nsysex-bank 44 1 -\ndt1 20 00 00 \"A\"\n",
     "dt1 20 00 00 \"A\"", "", ""},
    {"a name stops at its first NUL; data past the bank's length is not "
     "taken",
     "wrk\n"
     "wrk-chunk 44 03 00 0B 00 00 00 00 00 00 04 \"Ab\" 00 \"c\"\n"
     "dt1 20 00 00 \"A\"\nraw F0 7D F7\n",
     "dt1 20 00 00 \"A\"", "Ab", ""},
    {"nothing after the end chunk is read",
     "wrk\nraw FF\nsysex-bank 44 1 Late\ndt1 20 00 00 \"A\"\n", "", "", ""},
    {"a bank running past the end of the file gives what is there",
     "wrk unended\nsysex-bank 44 1 Cut length=100 size=40\n"
     "dt1 20 00 00 \"A\"\n",
     "dt1 20 00 00 \"A\"", "Cut", "SysEx bank 1 runs past the end of the file"},
    {"another chunk running past the end of the file",
     "wrk unended\nsysex-bank 6 1 A\ndt1 20 00 00 \"A\"\n"
     "wrk-chunk 3 length=50 00 00\n",
     "dt1 20 00 00 \"A\"", "A", "a chunk runs past the end of the file"},
    {"a bank naming more data than its chunk holds gives what it holds, and "
     "its damage comes before the missing end chunk",
     "wrk unended\n"
     "sysex-bank 20 2 Short size=30\ndt1 20 00 00 \"A\"\n"
     "sysex-bank 20 1 Next\ndt1 20 00 00 \"B\"\n",
     "dt1 20 00 00 \"B\"\ndt1 20 00 00 \"A\"", "Next",
     "SysEx bank 2 names more bytes than its chunk holds"},
    {"a name running past its chunk loses the bank, not the next",
     "wrk\n"
     "wrk-chunk 44 01 00 0B 00 00 00 00 00 00 20 \"ab\"\n"
     "sysex-bank 44 2 Good\ndt1 20 00 00 \"B\"\n",
     "dt1 20 00 00 \"B\"", "Good",
     "the name of SysEx bank 1 runs past its chunk"},
    {"a bank chunk too short for its fields",
     "wrk\nwrk-chunk 20 01 00 05\nsysex-bank 44 2 Good\ndt1 20 00 00 \"B\"\n",
     "dt1 20 00 00 \"B\"", "Good",
     "a SysEx bank chunk is too short for its fields"},
    {"a bank chunk whose fields the end of the file cuts",
     "wrk unended\nraw 2C 20 00 00 00 01 00\n", "", "",
     "a SysEx bank chunk runs past the end of the file"},
    {"a chunk header cut by the end of the file", "wrk unended\nraw 2C 00 00\n",
     "", "", "the file ends inside a chunk header"},
    {"a file without its end chunk is read whole",
     "wrk unended\nsysex-bank 6 1 A\ndt1 20 00 00 \"A\"\n",
     "dt1 20 00 00 \"A\"", "A", "the file ends without its end chunk"},
};

TEST(CakewalkWorkFile, ReadsTheBanksAndTheFirstDamage) {
  for (const reading_case& c : reading_cases) {
    SCOPED_TRACE(c.what);
    const bytes file = compiled(c.file);
    const work_file_banks banks = read(file);
    // The result gives its bytes out of the file it was read from, so the same file is passed back
    // in.
    EXPECT_EQ(banks.carried.bytes(file), compiled(c.stream));
    EXPECT_EQ(banks.first_bank_name, c.first_bank_name);
    // No damage is turned into "", to match the table.
    EXPECT_EQ(banks.carried.damage ? banks.carried.damage->fault : "", c.fault);
  }
}

// Bank 1 goes out before bank 3 although it stands later in the file, so positions in the stream
// do not rise with those in the file.
TEST(CakewalkWorkFile, StreamBytesAndDamageNameFileOffsets) {
  // Header 0-10; chunk 1 at 11, its data at 16-17; bank 3 (kind 6) at 18,
  // its name at 28-29 and data at 30-32; bank 1 (kind 44) at 33, no name,
  // data at 48-50; the end chunk at 51.
  const bytes file = compiled(
      "wrk\nwrk-chunk 1 00 00\n"
      "sysex-bank 6 3 Ab\nraw F0 01 F7\n"
      "sysex-bank 44 1 -\nraw F0 02 F7\n");
  // Guards the offsets worked out by hand above: if the script's layout changed, the checks below
  // would compare against the wrong places.
  ASSERT_EQ(file.size(), 52u);
  const work_file_banks banks = read(file);
  ASSERT_EQ(banks.carried.bytes(file),
            (bytes{0xF0, 0x02, 0xF7, 0xF0, 0x01, 0xF7}));
  // Stream bytes 0 to 2 come from bank 1 at 48 to 50 and bytes 3 to 5 from bank 3 at 30 to 32.
  // Both ends of each piece are checked, so a slip at the seam, where the offset falls from 50 to
  // 30, would show.
  EXPECT_EQ(banks.carried.file_offset(0), 48u);
  EXPECT_EQ(banks.carried.file_offset(2), 50u);
  EXPECT_EQ(banks.carried.file_offset(3), 30u);
  EXPECT_EQ(banks.carried.file_offset(5), 32u);
  EXPECT_FALSE(banks.carried.damage);

  // A bank's fault is at its chunk; the missing end chunk at the file's end.
  const bytes too_long = compiled(
      "wrk unended\nwrk-chunk 1 00 00\nsysex-bank 6 3 Ab size=9\n"
      "raw F0 01 F7\n");
  // The chunk before the bank is the same as above, so the bank again starts at 18. It names 9
  // bytes and holds 3; the file also lacks its end chunk, but the earlier fault is the one kept.
  EXPECT_EQ(read(too_long).carried.damage->offset, 18u);
  const bytes unended = compiled("wrk unended\nwrk-chunk 1 00 00\n");
  EXPECT_EQ(read(unended).carried.damage->offset, unended.size());
}

TEST(CakewalkWorkFile, IsKnownByItsSignatureAndRefusesACutHeader) {
  // The nine signature bytes are enough to be recognised, even with no version after them. The two
  // below fail on a wrong ninth byte and on a file shorter than the signature.
  EXPECT_TRUE(is_cakewalk_work_file(compiled("raw \"CAKEWALK\" 1A")));
  EXPECT_FALSE(is_cakewalk_work_file(compiled("raw \"CAKEWALK\" 1B 01 03")));
  EXPECT_FALSE(is_cakewalk_work_file(compiled("raw \"CAKEWAL\"")));

  const std::pair<const char*, const char*> cases[] = {
      {"raw \"MThd\" 00 00 00 06",
       "the file does not start with \"CAKEWALK\" and 1A"},
      {"raw \"CAKEWALK\" 1A 01", "the header is cut short"},
  };
  // Being recognised does not mean being readable: the second script has the signature but one
  // version byte of two, and is refused as cut short.
  for (const auto& [script, reason] : cases) {
    SCOPED_TRACE(script);
    const auto result = read_cakewalk_work_file(compiled(script));
    // An ASSERT, because std::get on the other alternative would throw.
    ASSERT_TRUE(std::holds_alternative<carrier_refusal>(result));
    EXPECT_EQ(std::get<carrier_refusal>(result).reason, reason);
  }
}

// Compares against bytes written by hand, so a mistake shared by the script compiler and the
// reader cannot hide here. A length= or size= in a script replaces the true count without changing
// the data: length=1 is followed by both AA and BB. The tests of damaged files depend on that.
TEST(WrkScript, LaysOutTheHeaderAndEachBankKind) {
  const std::pair<const char*, bytes> cases[] = {
      {"wrk version=2.0 unended",
       {'C', 'A', 'K', 'E', 'W', 'A', 'L', 'K', 0x1A, 0x00, 0x02}},
      // The default version is 3.1, minor byte first; FF ends the file.
      {"wrk\nwrk-chunk 9 length=1 AA BB",
       {'C', 'A', 'K', 'E', 'W', 'A', 'L', 'K', 0x1A, 0x01, 0x03, 0x09, 0x01,
        0x00, 0x00, 0x00, 0xAA, 0xBB, 0xFF}},
  };
  for (const auto& [script, expected] : cases) {
    SCOPED_TRACE(script);
    EXPECT_EQ(compiled(script), expected);
  }

  // Bank chunks after the header, without the end chunk.
  const std::pair<const char*, bytes> banks[] = {
      {"sysex-bank 6 5 A_b autosend size=513 F0",
       {0x06, 0x09, 0, 0, 0, 0x05, 0x01, 0x02, 0x01, 0x03, 'A', ' ', 'b',
        0xF0}},
      {"sysex-bank 20 258 - port=3 autosend F0 F7",
       {0x14, 0x0A, 0, 0, 0, 0x02, 0x01, 0x02, 0, 0, 0, 0x31, 0x00, 0xF0,
        0xF7}},
      {"sysex-bank 44 1 B port=258 length=7\nraw F0",
       {0x2C, 0x07, 0, 0, 0, 0x01, 0x00, 0x01, 0, 0, 0, 0x02, 0x01, 0x00, 0x01,
        'B', 0xF0}},
  };
  // Numbers go out low byte first: size=513 is 01 02, and bank 258 is 02 01. Kind 6 has one byte
  // for the bank and two for the size, while kinds 20 and 44 have two and four. Kind 20 packs port
  // 3 and autosend into the one byte 31; kind 44 gives the port two bytes and autosend its own.
  for (const auto& [script, expected] : banks) {
    SCOPED_TRACE(script);
    const bytes file = compiled(std::string("wrk unended\n") + script);
    // Must stop the case here, as begin() + 11 would lie past the end of a shorter file.
    ASSERT_GT(file.size(), 11u);
    // The header skipped is 11 bytes: eight letters, 1A and two version bytes.
    EXPECT_EQ(bytes(file.begin() + 11, file.end()), expected);
  }
}

TEST(WrkScript, NamesTheLineOfAFault) {
  const std::pair<const char*, const char*> cases[] = {
      {"wrk version=3",
       "line 1: version= needs MAJOR.MINOR, each a number up to 255"},
      {"wrk\nwrk-chunk 256", "line 2: wrk-chunk needs an ID up to 255"},
      {"wrk\nsysex-bank 7 1 A", "line 2: sysex-bank needs KIND 6, 20 or 44"},
      {"wrk\nsysex-bank 6 256 A",
       "line 2: sysex-bank 6 needs a BANK up to 255"},
      {"wrk\nsysex-bank 6 1 A port=1",
       "line 2: port= needs a sysex-bank of kind 20 or 44"},
      {"wrk\nsysex-bank 20 1 A port=16",
       "line 2: port= needs a number up to 15"},
      {"wrk\nsysex-bank 6 1 A size=65536",
       "line 2: size= needs a number up to 65535"},
  };
  for (const auto& [script, fault] : cases) {
    SCOPED_TRACE(script);
    std::string error;
    EXPECT_FALSE(dump_builder::compile_script(script, error));
    // The whole text is compared, so rewording a message in the script compiler means changing it
    // here as well.
    EXPECT_EQ(error, fault);
  }
}

}  // namespace
}  // namespace velqora
