/*
 * Feeds compiled Standard MIDI Files to read_standard_midi_file and checks the SysEx stream taken
 * out of the tracks, the first damage met, and the file offset behind each stream byte. Damage
 * does not discard a reading: messages found before it, and in later tracks, are still expected. A
 * header that cannot be read ends instead in a carrier_refusal, the other alternative of the
 * result. Expected messages are themselves scripts, compiled and compared as bytes.
 */
#include "carriers/standard_midi_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "carrier_reading.h"
#include "compiled_script.h"
#include "dump_builder.h"

namespace velqora {
namespace {

using bytes = std::vector<std::uint8_t>;

using testing::compiled;

carried_messages read(const bytes& file) {
  return testing::read_or_fail<carried_messages>(read_standard_midi_file(file));
}

using testing::reading_case;

// Each row is a description, the file's script, the expected messages as a script, and the damage
// text, empty for none. In the first row 90 stays in force for the bare 3C 00, but the SysEx
// clears it, so the second 3C 00 has no status and the track breaks there with the DT1 already
// kept. The two delta rows sit on either side of the limit: four bytes of 7 bits hold up to
// 268435455, and one more needs a fifth byte.
const reading_case reading_cases[] = {
    {"running status goes on across channel events, a SysEx ends it",
     "smf 0 96\ntrack\n"
     "delta 0 90 3C 40\ndelta 0 3C 00\nsysex-dt1 0 20 00 00 \"A\"\n"
     "delta 0 3C 00\nend-of-track 0\n",
     "dt1 20 00 00 \"A\"",
     "track 1 has a data byte where an event should start"},
    {"continuation packets join their F0 event",
     "smf 0 96\ntrack\nsysex-dt1 0 20 00 00 \"Hel\" |5 \"lo\" | \nend-of-track "
     "0\n",
     "dt1 20 00 00 \"Hello\"", ""},
    {"a channel event breaks an open message off, as its status byte does "
     "on the wire; an F7 after it escapes",
     "smf 0 96\ntrack\nsysex 0 41 10 16 12 20 00 00 \"Hi\"\n"
     "delta 0 90 3C 40\npacket 0 \"x\" F7\nescape-dt1 0 20 00 00 \"B\"\n"
     "end-of-track 0\n",
     "raw F0 41 10 16 12 20 00 00 \"Hi\" 90 \"x\" F7\ndt1 20 00 00 \"B\"", ""},
    {"a meta event sends nothing: the open message goes on in the F7 after it",
     "smf 0 96\ntrack\nsysex 0 41 10 16 12 20 00 00 \"Hi\"\n"
     "meta 0 01 \"cue\"\npacket 0 \"x\" F7\nend-of-track 0\n",
     "raw F0 41 10 16 12 20 00 00 \"Hi\" \"x\" F7", ""},
    {"a delta time of 4 bytes is read",
     "smf 0 96\ntrack\nsysex-dt1 268435455 20 00 00 \"A\"\nend-of-track 0\n",
     "dt1 20 00 00 \"A\"", ""},
    {"a delta time of 5 bytes breaks the track",
     "smf 0 96\ntrack\nsysex-dt1 0 20 00 00 \"A\"\n"
     "sysex-dt1 268435456 20 00 00 \"B\"\nend-of-track 0\n",
     "dt1 20 00 00 \"A\"", "track 1 has a delta time longer than 4 bytes"},
    {"a track running past the end of the file is read as far as it goes",
     "smf 0 96\ntrack length=1000\nsysex-dt1 0 20 00 00 \"A\"\n"
     "sysex 0 41 10 16 12 20 00 00 \"B\"\n",
     "dt1 20 00 00 \"A\"\nraw F0 41 10 16 12 20 00 00 \"B\"",
     "track 1 runs past the end of the file"},
    {"a track of length 0, as a capture never stopped leaves it, is read to "
     "the end of the file",
     "smf 0 500\ntrack length=0\nsysex-dt1 0 7F 00 00\n"
     "sysex-dt1 5 20 00 00 \"A\"\nsysex-dt1 5 03 03 10 41 64 07 01\n",
     "dt1 7F 00 00\ndt1 20 00 00 \"A\"\ndt1 03 03 10 41 64 07 01",
     "track 1 has length 0, as an unfinished capture leaves it, and is read "
     "to the end of the file"},
    {"a SysEx event cut by the end of the file keeps what is there",
     "smf 0 96\ntrack\nsysex 0 length=50 41 10 16 12 20 00 00 \"B\"\n",
     "raw F0 41 10 16 12 20 00 00 \"B\"", "the file ends inside an event"},
    {"chunks of other types and extra header bytes are skipped",
     "smf 1 96 00 00\nchunk XFIH F0 41 10 16 12 20 00 00 00 F7\ntrack\n"
     "sysex-dt1 0 20 00 00 \"A\"\nend-of-track 0\n",
     "dt1 20 00 00 \"A\"", ""},
    {"a track without end-of-track is read whole",
     "smf 1 96\ntrack\nsysex-dt1 0 20 00 00 \"A\"\ntrack\n"
     "sysex-dt1 0 20 00 00 \"B\"\nend-of-track 0\n",
     "dt1 20 00 00 \"A\"\ndt1 20 00 00 \"B\"",
     "track 1 has no end-of-track event"},
    {"an event of unknown kind breaks the track, not the next",
     "smf 1 96\ntrack\ndelta 0 F4\nsysex-dt1 0 20 00 00 \"A\"\ntrack\n"
     "sysex-dt1 0 20 00 00 \"B\"\nend-of-track 0\n",
     "dt1 20 00 00 \"B\"", "track 1 has an event of unknown kind (status F4)"},
    {"tracks past the header's count are read",
     "smf 1 96 tracks=1\ntrack\nend-of-track 0\ntrack\n"
     "sysex-dt1 0 20 00 00 \"B\"\nend-of-track 0\n",
     "dt1 20 00 00 \"B\"", "track 2 is past the 1 track the header names"},
    {"tracks missing from the header's count",
     "smf 1 96 tracks=3\ntrack\nsysex-dt1 0 20 00 00 \"A\"\nend-of-track 0\n",
     "dt1 20 00 00 \"A\"",
     "the file ends after 1 track of the 3 tracks the header names"},
};

TEST(StandardMidiFile, ReadsTheMessagesAndTheFirstDamage) {
  // Only the first damage is compared: the track with length=1000 also lacks an end-of-track
  // event, but the row names its running past the end of the file.
  testing::expect_readings(reading_cases, read);
}

// Three tracks' messages: A at tick 10 in track 1, B at 5 and C at 10 in
// track 2, D at 0 in track 3, whose message runs on in a packet at tick 20.
std::string timed_tracks(int format) {
  // A and C meet at tick 10 to make a tie, and the packet of D at 20 lies after every other
  // message, so ordering packets on their own would tear D apart.
  return "smf " + std::to_string(format) +
         " 96\n"
         "track\nsysex-dt1 10 20 00 00 \"A\"\nend-of-track 0\n"
         "track\nsysex-dt1 5 20 00 00 \"B\"\nsysex-dt1 5 20 00 00 \"C\"\n"
         "end-of-track 0\n"
         "track\nsysex-dt1 0 20 00 00 \"D\" |20 \"d\"\nend-of-track 0\n";
}

TEST(StandardMidiFile, OrdersTheTracksAsTheFormatPlaysThem) {
  const std::pair<int, const char*> cases[] = {
      // By tick, ties to the lower track; a message and its packets stay
      // together.
      {0, "D B A C"},
      {1, "D B A C"},
      // One track after the other.
      {2, "A B C D"},
  };
  for (const auto& [format, order] : cases) {
    SCOPED_TRACE(format);
    std::string expected;
    for (const char name : std::string_view(order)) {
      if (name == ' ') continue;
      // D is expected as Dd, its F0 event and its packet joined into one data set.
      expected += std::string("dt1 20 00 00 \"") + name +
                  (name == 'D' ? "d" : "") + "\"\n";
    }
    const bytes file = compiled(timed_tracks(format));
    const carried_messages carried = read(file);
    EXPECT_EQ(carried.bytes(file), compiled(expected));
    EXPECT_FALSE(carried.damage);
  }
}

TEST(StandardMidiFile, DamageAndStreamBytesNameFileOffsets) {
  // Header 0-13, track chunk header 14-21, events from 22: a note (delta at
  // 22), then F0 at 27 with its length at 28 and 2 bytes at 29; a packet:
  // delta at 31, F7 at 32, length at 33, bytes at 34-35. No end of track.
  const bytes file =
      compiled("smf 0 96\ntrack\ndelta 0 90 3C 40\nsysex 0 41 42 | 43 F7\n");
  const carried_messages carried = read(file);
  ASSERT_EQ(carried.bytes(file), (bytes{0xF0, 0x41, 0x42, 0x43, 0xF7}));
  // Stream positions skip what is not sent: the length at 28 lies between bytes 0 and 1, and the
  // packet's delta, F7 and length at 31 to 33 lie between bytes 2 and 3. The F7 at 35 is packet
  // data and does count.
  EXPECT_EQ(carried.file_offset(0), 27u);
  EXPECT_EQ(carried.file_offset(1), 29u);
  EXPECT_EQ(carried.file_offset(2), 30u);
  EXPECT_EQ(carried.file_offset(3), 34u);
  EXPECT_EQ(carried.file_offset(4), 35u);
  ASSERT_TRUE(carried.damage);
  // A missing end-of-track is only known once the data runs out, so the offset is one past the
  // last byte, 36.
  EXPECT_EQ(carried.damage->offset, file.size());

  // The note takes 22 to 25, so the five-byte delta starts at 26; the damage names its first byte,
  // not the one that went over the limit.
  const bytes broken =
      compiled("smf 0 96\ntrack\ndelta 0 90 3C 40\ndelta 268435456 3C 00\n");
  EXPECT_EQ(read(broken).damage->offset, 26u);
}

TEST(StandardMidiFile, RefusesAHeaderItCannotRead) {
  // The rows fail at different points of the header: the signature, the bytes present (3 of the 6
  // declared), the declared length, and the format number.
  const std::pair<const char*, const char*> cases[] = {
      {"raw \"RIFF\" 00*20", "the file does not start with a header chunk"},
      {"raw \"MThd\" 00 00 00 06 00 01 00", "the header chunk is cut short"},
      {"smf 0 96 length=5", "the header chunk is shorter than 6 bytes"},
      {"smf 3 96\ntrack\nend-of-track 0",
       "format 3 is not a Standard MIDI File format"},
  };
  for (const auto& [script, reason] : cases) {
    SCOPED_TRACE(script);
    const bytes file = compiled(script);
    const auto result = read_standard_midi_file(file);
    ASSERT_TRUE(std::holds_alternative<carrier_refusal>(result));
    EXPECT_EQ(std::get<carrier_refusal>(result).reason, reason);
  }
  // The signature alone decides: four bytes with no header behind them are enough, three are not.
  EXPECT_TRUE(is_standard_midi_file(compiled("raw \"MThd\"")));
  EXPECT_FALSE(is_standard_midi_file(compiled("raw \"MTh\"")));
}

}  // namespace
}  // namespace velqora
