/*
 * Checks that the song in a RIFF MIDI file's data chunk is read, and that positions are given as
 * offsets of the whole file. A table pairs file scripts with the message stream they must yield,
 * the damage reported beside it, or the reason for a refusal. Damage and refusal differ: a damaged
 * file still yields its messages, a refused one yields none.
 */
#include "carriers/riff_midi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiled_script.h"

namespace velqora {
namespace {

using bytes = std::vector<std::uint8_t>;
using testing::compiled;

// A RIFF file, the .syx bytes it carries, and its damage ("" for none) or
// refusal.
struct riff_case {
  const char* what;
  const char* file;
  const char* stream;
  const char* fault;
  // Left empty for files that must be read; the test uses this in both directions.
  const char* refusal = "";
};

const riff_case riff_cases[] = {
    {"the data chunk is read as the song it holds; other chunks, padded to "
     "an even size, are passed over",
     "rmi 1 96\nriff-chunk LIST \"INFOabc\"\ntrack\n"
     "sysex-dt1 0 20 00 00 \"A\"\nend-of-track 0\n"
     "riff-chunk DISP 01\n",
     "dt1 20 00 00 \"A\"", ""},
    {"a RIFF size past the end of the file is damage, the song is read",
     "rmi 0 96 riff=5000\ntrack\nsysex-dt1 0 20 00 00 \"A\"\n"
     "end-of-track 0\n",
     "dt1 20 00 00 \"A\"", "the RIFF size runs past the end of the file"},
    {"a data chunk past the end of the file is read as far as it goes",
     "rmi 0 96 data=900\ntrack\nsysex-dt1 0 20 00 00 \"A\"\n"
     "end-of-track 0\n",
     "dt1 20 00 00 \"A\"", "the data chunk runs past the end of the file"},
    {"the song's own damage names offsets of the RIFF file",
     "rmi 0 96\ntrack\nsysex-dt1 0 20 00 00 \"A\"\n", "dt1 20 00 00 \"A\"",
     "track 1 has no end-of-track event"},
    {"a file without a data chunk is refused",
     "raw \"RIFF\" 0E 00 00 00 \"RMID\" \"LIST\" 02 00 00 00 00 00\n", "", "",
     "it holds no data chunk"},
};

TEST(RiffMidi, ReadsTheSongOfItsDataChunk) {
  for (const riff_case& c : riff_cases) {
    SCOPED_TRACE(c.what);
    const bytes file = compiled(c.file);
    auto reading = read_riff_midi(file);
    // A refusal that was not expected fails here, as its reason is compared with an empty text.
    // The reverse, a file read that should have been refused, fails at the check after this block.
    if (const auto* refusal = std::get_if<carrier_refusal>(&reading)) {
      EXPECT_EQ(refusal->reason, c.refusal);
      continue;
    }
    EXPECT_EQ(std::string(c.refusal), "");
    const auto& carried = std::get<carried_messages>(reading);
    EXPECT_EQ(carried.bytes(file), compiled(c.stream));
    EXPECT_EQ(carried.damage ? carried.damage->fault : "", c.fault);
  }
}

TEST(RiffMidi, NamesOffsetsOfTheRiffFile) {
  // RIFF header 0-11, data chunk header 12-19, the song from 20: its track's
  // events from 20 + 22, the F0 event's status first.
  const bytes file =
      compiled("rmi 0 96\ntrack\nsysex-dt1 0 20 00 00 \"A\"\nend-of-track 0\n");
  auto reading = read_riff_midi(file);
  ASSERT_TRUE(std::holds_alternative<carried_messages>(reading));
  const auto& carried = std::get<carried_messages>(reading);
  // The 22 bytes are the song's 14-byte header chunk and the track's 8-byte chunk header; the 1 is
  // the event's delta time. That puts F0 at 43. In the file a length byte follows it, which the
  // stream leaves out, so stream offset 1 must map past it to the 41 at 45.
  EXPECT_EQ(carried.file_offset(0), 20u + 22 + 1);
  EXPECT_EQ(file[carried.file_offset(0)], 0xF0);
  EXPECT_EQ(file[carried.file_offset(1)], 0x41);
  EXPECT_TRUE(is_riff_midi(file));
  EXPECT_FALSE(is_riff_midi(compiled("smf 0 96\ntrack\nend-of-track 0\n")));
}

}  // namespace
}  // namespace velqora
