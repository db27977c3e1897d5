/*
 * Checks read_xmidi, which takes the SysEx messages out of XMIDI songs as one byte stream, with
 * file offsets and the first damage. Two kinds of source meet in that stream in song order: SysEx
 * events taken from the file, and DT1 data sets put together from controller events on three
 * queues, each with its own address. Table rows compare whole readings; the tests after them pin
 * offsets, recognition by the first chunk, and refusals.
 */
#include "carriers/xmidi.h"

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

carried_messages read(const bytes& file) {
  return testing::read_or_fail<carried_messages>(read_xmidi(file));
}

using testing::reading_case;

// Rows give description, file, expected messages and damage text, empty for none. On queue 1
// controllers 20 to 22 set the address, 23 adds a data byte, and 24 adds the last one and sends;
// 32 waiting bytes are sent without it. The address then moves on in 7-bit steps: 05 00 70 plus 32
// is 05 01 10, and 05 7F 70 plus 32 is 06 00 10. After a final byte it rests on that byte: 01 02
// at 05 00 00 leaves 05 00 01, where 7F and then 03 04 are written.
const reading_case reading_cases[] = {
    {"the songs of an xdir file are read one after another",
     "xmi xdir\nsong\nsysex-dt1 0 20 00 00 \"A\"\nend-of-track 0\n"
     "song\nsysex-dt1 0 20 00 00 \"B\"\nend-of-track 0\n",
     "dt1 20 00 00 \"A\"\ndt1 20 00 00 \"B\"", ""},
    {"a bare FORM XMID is one song",
     "xmi bare\nsong\nsysex-dt1 0 20 00 00 \"A\"\nend-of-track 0\n",
     "dt1 20 00 00 \"A\"", ""},
    {"odd chunks are followed by a pad byte",
     "xmi xdir\nsong\ntimb 01 02 03\nsysex-dt1 0 20 00 00 \"A\"\n"
     "end-of-track 0\nsong\ntimb 01 02 03\nsysex-dt1 0 20 00 00 \"B\"\n"
     "end-of-track 0\n",
     "dt1 20 00 00 \"A\"\ndt1 20 00 00 \"B\"", ""},
    {"F0 events and F7 escapes give their bytes",
     "xmi bare\nsong\nsysex 0 41 10 16 12 20 00 00 \"Hi\"\npacket 0 \"x\" F7\n"
     "escape-dt1 0 20 00 00 \"B\"\nend-of-track 0\n",
     "raw F0 41 10 16 12 20 00 00 \"Hi\" \"x\" F7\ndt1 20 00 00 \"B\"", ""},
    {"a channel event breaks an open message off, as its status byte does "
     "on the wire",
     "xmi bare\nsong\nsysex 0 41 10 16 12 20 00 00 \"Hi\"\n"
     "delta 0 B0 07 64\nescape-dt1 0 20 00 00 \"B\"\nend-of-track 0\n",
     "raw F0 41 10 16 12 20 00 00 \"Hi\" B0\ndt1 20 00 00 \"B\"", ""},
    {"notes with their durations, other channel events and metas are passed "
     "over",
     "xmi bare\nsong\nnote 10 500 90 3C 40\ndelta 0 C0 05\ndelta 0 D0 10\n"
     "delta 0 E0 00 40\ndelta 0 B0 07 64\ndelta 0 B0 3A 01\n"
     "meta 0 51 07 A1 20\nsysex-dt1 0 20 00 00 \"A\"\nend-of-track 0\n",
     "dt1 20 00 00 \"A\"", ""},
    {"an interval takes any number of bytes",
     "xmi bare\nsong\nsysex-dt1 254 20 00 00 \"A\"\n"
     "sysex-dt1 100000 20 00 00 \"B\"\nend-of-track 0\n",
     "dt1 20 00 00 \"A\"\ndt1 20 00 00 \"B\"", ""},
    {"controller writes on each queue are the DT1 data sets they send, in "
     "turn with F0 events",
     "xmi bare\nsong\nmiles-dt1 0 1 20 00 00 \"A\"\n"
     "sysex-dt1 0 20 00 00 \"B\"\nmiles-dt1 5 2 05 00 00 01 02\n"
     "miles-dt1 0 3 10 00 01 07\nend-of-track 0\n",
     "dt1 20 00 00 \"A\"\ndt1 20 00 00 \"B\"\ndt1 05 00 00 01 02\n"
     "dt1 10 00 01 07",
     ""},
    {"32 bytes are sent at once, and the address moves on by the bytes sent",
     "xmi bare\nsong\nmiles-dt1 0 1 05 00 10 01*32 02*8\nend-of-track 0\n",
     "dt1 05 00 10 01*32\ndt1 05 00 30 02*8", ""},
    {"the address moves on with the 7-bit carry, low to middle to high",
     "xmi bare\nsong\nmiles-dt1 0 2 05 00 70 01*32 02*3\n"
     "miles-dt1 0 3 05 7F 70 03*32 04\nend-of-track 0\n",
     "dt1 05 00 70 01*32\ndt1 05 01 10 02*3\ndt1 05 7F 70 03*32\n"
     "dt1 06 00 10 04",
     ""},
    {"a final data byte on any channel is sent as the last byte; the "
     "address moves to it, so a second one writes there again",
     "xmi bare\nsong\ndelta 0 B0 20 05\ndelta 0 B3 21 00\ndelta 0 BF 22 00\n"
     "delta 0 B0 23 01\ndelta 0 B5 24 02\ndelta 0 B9 24 7F\n"
     "delta 0 B0 23 03\ndelta 0 B0 24 04\nend-of-track 0\n",
     "dt1 05 00 00 01 02\ndt1 05 00 01 7F\ndt1 05 00 01 03 04", ""},
    {"a write across a 128-byte boundary moves the address into the next "
     "block",
     "xmi bare\nsong\nmiles-dt1 0 1 05 00 7E 01 02 03\ndelta 0 B0 24 04\n"
     "end-of-track 0\n",
     "dt1 05 00 7E 01 02 03\ndt1 05 01 00 04", ""},
    {"a song does not write through an address another song set",
     "xmi xdir\nsong\nmiles-dt1 0 1 05 00 00 01\nend-of-track 0\n"
     "song\ndelta 0 B0 23 02\ndelta 0 B0 24 00\n"
     "sysex-dt1 0 20 00 00 \"B\"\nend-of-track 0\n",
     "dt1 05 00 00 01\ndt1 20 00 00 \"B\"",
     "song 2 sends controller data to queue 1 before its address is set"},
    {"data no send comes for is not sent",
     "xmi bare\nsong\ndelta 0 B0 2A 05\ndelta 0 B0 2B 00\ndelta 0 B0 2C 00\n"
     "delta 0 B0 2D 01\nend-of-track 0\n",
     "", "song 1 ends with 1 byte unsent in queue 3"},
    {"an EVNT chunk past the end of the file is read as far as it goes",
     "xmi bare\nsong events=1000\nsysex-dt1 0 20 00 00 \"A\"\n"
     "sysex 0 41 10 16 12 20 00 00 \"B\"\n",
     "dt1 20 00 00 \"A\"\nraw F0 41 10 16 12 20 00 00 \"B\"",
     "the EVNT chunk of song 1 runs past the end of the file"},
    {"a song past the end of the file is read as far as it goes",
     "xmi xdir\nsong length=1000\nsysex-dt1 0 20 00 00 \"A\"\n"
     "end-of-track 0\n",
     "dt1 20 00 00 \"A\"", "song 1 runs past the end of the file"},
    {"an XDIR form past the end of the file still shows the songs",
     "xmi xdir form=1000\nsong\nsysex-dt1 0 20 00 00 \"A\"\nend-of-track 0\n",
     "dt1 20 00 00 \"A\"", "the FORM XDIR chunk runs past the end of the file"},
    {"a SysEx event cut by the end of the file keeps what is there",
     "xmi bare\nsong\nsysex 0 length=50 41 10 16 12 20 00 00 \"B\"\n",
     "raw F0 41 10 16 12 20 00 00 \"B\"", "song 1 ends inside an event"},
    {"interval bytes up to the end of the events",
     "xmi bare\nsong\nsysex-dt1 0 20 00 00 \"A\"\nraw 7F 7F 7F\n",
     "dt1 20 00 00 \"A\"", "song 1 ends inside an event"},
    {"a number of 5 bytes breaks the song",
     "xmi bare\nsong\nsysex-dt1 0 20 00 00 \"A\"\n"
     "note 0 268435456 90 3C 40\nsysex-dt1 0 20 00 00 \"B\"\n"
     "end-of-track 0\n",
     "dt1 20 00 00 \"A\"", "song 1 has a note duration longer than 4 bytes"},
    {"an event of unknown kind breaks the song, not the next",
     "xmi xdir\nsong\ndelta 0 F4\nsysex-dt1 0 20 00 00 \"A\"\n"
     "end-of-track 0\nsong\nsysex-dt1 0 20 00 00 \"B\"\nend-of-track 0\n",
     "dt1 20 00 00 \"B\"", "song 1 has an event of unknown kind (status F4)"},
    {"a status byte inside a channel event",
     "xmi bare\nsong\ndelta 0 B0 20\nsysex-dt1 0 20 00 00 \"A\"\n"
     "end-of-track 0\n",
     "", "song 1 has a channel event cut short by a status byte"},
    {"a song without end-of-track is read whole",
     "xmi bare\nsong\nsysex-dt1 0 20 00 00 \"A\"\n", "dt1 20 00 00 \"A\"",
     "song 1 has no end-of-track event"},
    {"a song without events",
     "raw \"FORM\" 00 00 00 0E \"XMID\" \"TIMB\" 00 00 00 02 00 00", "",
     "song 1 has no EVNT chunk"},
    {"fewer songs than INFO names",
     "xmi xdir songs=3\nsong\nsysex-dt1 0 20 00 00 \"A\"\nend-of-track 0\n",
     "dt1 20 00 00 \"A\"",
     "the file ends after 1 song of the 3 songs the INFO chunk names"},
    {"songs past the INFO count are read",
     "xmi xdir songs=1\nsong\nend-of-track 0\nsong\n"
     "sysex-dt1 0 20 00 00 \"B\"\nend-of-track 0\n",
     "dt1 20 00 00 \"B\"", "song 2 is past the 1 song the INFO chunk names"},
};

// Queue addresses start unset in each song: in the row where song 2 uses 23 and 24 without an
// address, these send nothing and are the damage, while its F0 event is still read. Data still
// waiting when a song ends is reported as damage too, as with the single byte in queue 3.
TEST(Xmidi, ReadsTheMessagesAndTheFirstDamage) {
  // Interval bytes are summed, so a delay of 100000 takes at least 788 of them and is no fault,
  // whereas a note duration is a variable-length number of at most 4 bytes; 268435456 needs a
  // fifth and breaks the song.
  testing::expect_readings(reading_cases, read);
}

TEST(Xmidi, DamageAndStreamBytesNameFileOffsets) {
  // FORM header 0-7, XMID 8-11, EVNT header 12-19, events from 20: interval
  // 20, F0 21, length 22, bytes 23-25; address controllers at 26, 29, 32,
  // the final data byte's at 35; interval 38 and a queue 3 data controller
  // at 39.
  const bytes file = compiled(
      "xmi bare\nsong\nsysex 2 41 42 F7\nmiles-dt1 0 1 20 00 00 07\n"
      "delta 1 B1 2D 01\nend-of-track 0\n");
  const carried_messages carried = read(file);
  // The first four bytes stand in the file; the DT1 after them is built, since the file holds only
  // its address and data as controller values.
  ASSERT_EQ(carried.bytes(file),
            dump_builder::concat(
                {bytes{0xF0, 0x41, 0x42, 0xF7}, compiled("dt1 20 00 00 07")}));
  EXPECT_EQ(carried.file_offset(0), 21u);
  // The length at 22 is not sent, so the stream goes from 21 to 23.
  EXPECT_EQ(carried.file_offset(1), 23u);
  EXPECT_EQ(carried.file_offset(3), 25u);
  // Byte 4 opens the built DT1. It has no place of its own in the file and is given that of the
  // final data controller at 35, not of the address controllers from 26 on.
  EXPECT_EQ(carried.file_offset(4), 35u);
  ASSERT_TRUE(carried.damage);
  // 39 is the controller's status byte; the interval before it at 38 is not counted as part of the
  // event.
  EXPECT_EQ(carried.damage->offset, 39u);
  // Queue 1 had its address set just before, which does not serve queue 3.
  EXPECT_EQ(carried.damage->fault,
            "song 1 sends controller data to queue 3 before its address is "
            "set");
}

TEST(Xmidi, TellsXmidiFilesByTheirFirstChunk) {
  // Both the chunk and its type must fit: CAT goes with XMID but not with XDIR. The XMI row
  // declares 4 bytes but holds 3, so the file ends at 11 bytes, before the type is complete.
  const std::pair<const char*, bool> cases[] = {
      {"xmi xdir\nsong\nend-of-track 0", true},
      {"xmi bare\nsong\nend-of-track 0", true},
      {"raw \"CAT \" 00 00 00 04 \"XMID\"", true},
      {"raw \"CAT \" 00 00 00 04 \"XDIR\"", false},
      {"raw \"FORM\" 00 00 00 04 \"AIFF\"", false},
      {"raw \"FORM\" 00 00 00 04 \"XMI\"", false},
      {"smf 0 96\ntrack\nend-of-track 0", false},
  };
  for (const auto& [script, expected] : cases) {
    SCOPED_TRACE(script);
    EXPECT_EQ(is_xmidi(compiled(script)), expected);
  }
}

TEST(Xmidi, RefusesAFileWithoutSongs) {
  // The second file opens with a FORM XDIR and so gets past the check of the first chunk; it is
  // refused because no XMID song follows.
  const std::pair<const char*, const char*> cases[] = {
      {"raw \"RIFF\" 00*20",
       "the file does not start with an XMIDI FORM or CAT chunk"},
      {"xmi xdir", "the file holds no XMID song"},
  };
  for (const auto& [script, reason] : cases) {
    SCOPED_TRACE(script);
    const auto result = read_xmidi(compiled(script));
    // A plain EXPECT would go on to std::get, which throws when the result is a reading.
    ASSERT_TRUE(std::holds_alternative<carrier_refusal>(result));
    EXPECT_EQ(std::get<carrier_refusal>(result).reason, reason);
  }
}

}  // namespace
}  // namespace velqora
