/*
 * Checks how a single sound resource becomes a song: which channels the MT-32 hears, on which
 * numbers and at which ticks. A case's directives are compiled by resource into raw data,
 * read_sound_resource turns these into an entry, and outcome_of writes the entry as text to
 * compare with the expected text. A few tests give the data byte by byte instead, for track lists
 * whose offsets matter. The last tests cover the helpers around a sound: its file's number and
 * header, and the reverb table taken from a patch.
 */
#include "carriers/sci/sound_resource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "compiled_script.h"
#include "dump_builder.h"

namespace velqora {
namespace {

// A sound resource's data as the dump builder writes it: `sound_script`
// holds the sound directive's options and the content directives after it.
dump_builder::bytes resource(const std::string& options,
                             const std::string& content) {
  // `options` ends the directive's own line and `content` starts on the next, so layout choices
  // belong in the first and headers, tracks and events in the second.
  const std::string script =
      "game sci0\nsound 1 method=stored file=sound.001 "
      "only " +
      options + "\n" + content;
  std::string error;
  const auto files = dump_builder::compile_game_script(script, error);
  EXPECT_TRUE(files) << error << "\n" << script;
  // Guards the at() and the dereference below. Empty data then reach the reader, and the case
  // fails on its expected text as well.
  if (!files || !files->contains("sound.001")) return {};
  const auto& file = files->at("sound.001");
  const byte_span data = sound_file_data(file);
  // The view points into `files`, which ends with this function, so the bytes are copied out.
  return dump_builder::bytes(data.begin(), data.end());
}

// An SCI0 header: the digital flag, then (voices, play mask) for channels
// 0 to 15, given as pairs of hex bytes; channels not named are 00 00.
std::string sci0_header(const std::string& flag,
                        const std::vector<std::pair<int, std::string>>& pairs) {
  // One flag byte and 16 pairs make 33 bytes. Channel c has its voices at 1 + 2c and its play mask
  // at 2 + 2c: channel 9 fills bytes 19 and 20, and channel 15 ends at byte 32, the last. A
  // channel above 15 would write past the vector.
  std::vector<std::string> bytes(33, "00");
  bytes[0] = flag;
  for (const auto& [channel, pair] : pairs) {
    bytes[1 + 2 * channel] = pair.substr(0, 2);
    // Position 3 skips the space, so a pair has to be written as in "82 01".
    bytes[2 + 2 * channel] = pair.substr(3, 2);
  }
  std::string out = "sound-header";
  for (const std::string& b : bytes) out += " " + b;
  return out + "\n";
}

std::string hex(byte_span bytes) {
  std::string out;
  for (const std::uint8_t b : bytes) {
    // Two digits and the terminating zero take three of the four chars.
    char text[4];
    std::snprintf(text, sizeof text, "%02X", b);
    // The space goes before each byte but the first, so empty input gives empty text and no space
    // trails.
    if (!out.empty()) out += ' ';
    out += text;
  }
  return out;
}

// The events as "tick: bytes", markers as "tick: 'text'", one per line,
// then "end TICK".
std::string rendered(const song& music) {
  // Events are written in the order they are stored, without sorting, so the expected texts also
  // fix the order of events that share a tick.
  std::string out;
  for (const song_event& e : music.events) {
    const auto bytes = music.bytes(e);
    out += std::to_string(e.tick) + ": ";
    if (e.what == song_event::kind::marker) {
      out += "'" + std::string(bytes.begin(), bytes.end()) + "'";
    } else {
      out += hex(bytes);
    }
    out += "\n";
  }
  return out + "end " + std::to_string(music.end_tick);
}

// The part assignment an SCI0 song starts with.
std::string assignment(const std::string& parts) {
  // Takes the bytes as two hex digits and a space, so each step is 3 characters. Nine bytes are 26
  // characters, with the last byte read at 24. The line ends with a newline, ready for the song's
  // events to be appended.
  std::vector<std::uint8_t> data;
  for (std::size_t at = 0; at < parts.size(); at += 3) {
    data.push_back(static_cast<std::uint8_t>(
        std::stoul(parts.substr(at, 2), nullptr, 16)));
  }
  return "0: " + hex(dump_builder::dt1_message({0x10, 0x00, 0x0D}, data)) +
         "\n";
}

// Nine MIDI channels, for parts 1 to 8 and then the rhythm part, where 10 (hex) means off: here
// part 1 listens to channel 1 and nothing else sounds. With the drums on, the last byte is 09.
// This must stay above `cases`, which uses it while the file's globals are initialized in order.
const std::string mt32_only = assignment("01 10 10 10 10 10 10 10 10");

// `options` and `content` go to resource, `what` is printed on a mismatch, and `expected` is
// compared with the text of outcome_of.
struct sound_case {
  std::string what;
  std::string options;
  std::string content;
  // For the tracks layout, this holds the channels as the MT-32 gets them. Remapped channels fill
  // the numbers up to 8: a single one becomes 8 (98 for a note), two become 7 and 8, three become
  // 6, 7 and 8. Channel 9 stays 9.
  std::string expected;  // rendered, or "no music", "digital", "damaged: ..."
};

// Gives each outcome one text, so that a single comparison covers both the kind of result and its
// content. `damaged` leaves the switch for the return at the end, which adds the reason.
std::string outcome_of(const song_entry& entry) {
  switch (entry.what) {
    case song_entry::outcome::music:
      return rendered(entry.music);
    case song_entry::outcome::no_music:
      return "no music";
    case song_entry::outcome::digital:
      return "digital";
    case song_entry::outcome::damaged:
      break;
  }
  return "damaged: " + entry.reason;
}

// Delays add up over events that are left out. In "F8 delays and running status over left-out
// channels", F8 0A is 240 + 10, so the first note is at 250. The note on channel 3 comes at 252
// and is dropped, as its mask 08 lacks the MT-32's bit 01, and the next one is at 255. The bytes
// 3E 40 after it reuse status 91. F8 F8 00 then waits 480, which puts the end at 735.
const sound_case cases[] = {
    {"sci0: the MT-32's channels, the drums with their rhythm bit", "",
     sci0_header("00", {{1, "01 01"}, {2, "01 04"}, {9, "82 01"}}) +
         "sound-events 00 91 3C 40 00 92 40 40 00 99 24 50 0A 81 3C 00 00 FC",
     assignment("01 10 10 10 10 10 10 10 09") +
         "0: 91 3C 40\n0: 99 24 50\n10: 81 3C 00\nend 10"},
    {"sci0: drums without the rhythm bit are sent to a part that is off", "",
     sci0_header("00", {{1, "01 01"}, {9, "02 00"}}) +
         "sound-events 00 99 24 50 05 FC",
     mt32_only + "0: 99 24 50\nend 5"},
    {"sci0: F8 delays and running status over left-out channels", "",
     sci0_header("00", {{1, "01 01"}, {3, "01 08"}}) +
         "sound-events F8 0A 91 3C 40 02 93 30 30 03 91 3C 00 00 3E 40 "
         "F8 F8 00 FC",
     mt32_only + "250: 91 3C 40\n255: 91 3C 00\n255: 91 3E 40\nend 735"},
    {"sci0: cues and the loop point on channel 15 are not sent", "",
     sci0_header("00", {{1, "01 01"}}) +
         "sound-events 00 CF 05 0A CF 7F 00 BF 60 01 00 91 3C 40 14 FC",
     mt32_only + "10: 'loopStart'\n10: 91 3C 40\n30: 'loopEnd'\nend 30"},
    {"sci0: SCI's controllers, aftertouch and repeated programs dropped", "",
     sci0_header("00", {{1, "01 01"}, {9, "80 01"}}) +
         "sound-events 00 C1 05 00 C1 05 00 C9 02 00 B1 4B 01 00 B1 4C 00 "
         "00 B1 4E 01 00 B1 52 01 00 B1 60 01 00 A1 3C 10 00 D1 20 "
         "00 B1 07 64 00 E1 00 50 00 C1 06 00 91 3C 40 00 FC",
     assignment("01 10 10 10 10 10 10 10 09") +
         "0: C1 05\n0: B1 07 64\n0: E1 00 50\n0: C1 06\n0: 91 3C 40\nend 0"},
    {"sci0 early: a flag byte a channel, the driver's channels 1 to 9",
     "layout=sci0-early",
     "sound-header 00 01 01 00 00 00 00 00 00 00 00 01 00 00 00 00 00\n"
     "sound-events 00 91 3C 40 00 9A 3C 40 00 90 3C 40 05 FC",
     mt32_only + "0: 91 3C 40\nend 5"},
    {"tracks: the MT-32's track, its channels put on the highest ones",
     "layout=tracks",
     "sound-track 00\n"
     "sound-channel 02 01 00 92 30 40 00 FC\n"
     "sound-track 0C\n"
     "sound-channel 02 01 00 92 3C 40 0A 82 3C 00 00 FC\n"
     "sound-channel 03 01 00 C3 10 00 93 40 40 00 FC\n"
     "sound-channel 04 01 05 94 44 40 00 FC\n"
     "sound-channel 09 01 00 99 24 40 00 C9 01 00 FC\n"
     "sound-channel 0F 01 00 CF 7F 0A BF 60 01 00 FC\n",
     "0: 96 3C 40\n0: C7 10\n0: 97 40 40\n0: 99 24 40\n0: 'loopStart'\n"
     "5: 98 44 40\n10: 86 3C 00\n10: 'loopEnd'\nend 10"},
    {"tracks: a channel marked do-not-remap keeps its number", "layout=tracks",
     "sound-track 0C\n"
     "sound-channel 21 01 00 91 3C 40 00 FC\n"
     "sound-channel 02 01 00 92 3C 40 00 FC\n"
     "sound-channel 05 01 00 95 3C 40 00 FC\n",
     "0: 91 3C 40\n0: 97 3C 40\n0: 98 3C 40\nend 0"},
    {"tracks: channels marked do-not-map or start-muted are not heard",
     "layout=tracks",
     "sound-track 0C\n"
     "sound-channel 11 01 00 91 3C 40 00 FC\n"
     "sound-channel 42 01 00 92 3C 40 00 FC\n"
     "sound-channel 03 01 00 93 3C 40 00 FC\n",
     "0: 98 3C 40\nend 0"},
    {"tracks: a channel number given twice is one MT-32 channel",
     "layout=tracks",
     "sound-track 0C\n"
     "sound-channel 02 01 00 92 3C 40 00 FC\n"
     "sound-channel 04 01 00 94 3C 40 00 FC\n"
     "sound-channel 02 01 05 92 40 40 00 FC\n",
     "0: 97 3C 40\n0: 98 3C 40\n5: 97 40 40\nend 5"},
    {"tracks: F8 delays, running status per channel, merged by time",
     "layout=tracks",
     "sound-track 0C\n"
     "sound-channel 01 01 F8 0A 91 3C 40 05 3C 00 00 FC\n"
     "sound-channel 02 01 F8 0A 92 30 40 05 30 00 00 FC\n",
     "250: 97 3C 40\n250: 98 30 40\n255: 97 3C 00\n255: 98 30 00\nend 255"},
    {"tracks: controller 4E mutes and unmutes its channel", "layout=tracks",
     "sound-track 0C\n"
     "sound-channel 01 01 00 B1 4E 01 00 91 3C 40 05 B1 4E 00 00 91 3E 40 "
     "00 FC\n",
     "5: 98 3E 40\nend 5"},
    {"tracks: the reverb controller without a reverb table sends nothing",
     "layout=tracks",
     "sound-track 0C\n"
     "sound-channel 01 01 00 B1 50 03 00 91 3C 40 00 FC\n",
     "0: 98 3C 40\nend 0"},
    {"tracks: a song for other devices only", "layout=tracks",
     "sound-track 07\nsound-channel 01 01 00 91 3C 40 00 FC\n", "no music"},
    {"sci0: a song for other devices only", "",
     sci0_header("00", {{1, "01 04"}}) + "sound-events 00 91 3C 40 00 FC",
     "no music"},
    {"sci0: the digital flag with an empty MIDI part", "",
     sci0_header("02", {}) + "sound-events 00 FC 01 02 03 04", "digital"},
    {"tracks: a digital channel in the MT-32's track", "layout=tracks",
     "sound-track 0C\nsound-channel FE 00 01 02 03\n", "digital"},
    {"tracks: a digital track alone", "layout=tracks",
     "sound-track F0\nsound-channel FE 00 01 02 03\n", "digital"},
    {"tracks: an empty channel beside the music", "layout=tracks",
     "sound-track 0C\nsound-channel\n"
     "sound-channel 01 01 00 91 3C 40 00 FC\n",
     "0: 98 3C 40\nend 0"},
    {"sci0: events without an end marker", "",
     sci0_header("00", {{1, "01 01"}}) + "sound-events 00 91 3C 40 05",
     "damaged: the events end without an end marker (FC)"},
    {"sci0: a data byte where a status is due", "",
     sci0_header("00", {{1, "01 01"}}) + "sound-events 00 3C 40 00 FC",
     "damaged: the events start with a data byte where a status is due"},
    {"tracks: a channel without its end marker", "layout=tracks",
     "sound-track 0C\nsound-channel 02 01 00 92 3C 40\n",
     "damaged: channel 2 of the MT-32 track: the events end without an end "
     "marker (FC)"},
};

TEST(ReadSoundResource, PlaysEachLayoutAsTheMt32DriverDoes) {
  for (const sound_case& c : cases) {
    const auto data = resource(c.options, c.content);
    // The empty context has no reverb table, which the case about controller 50 depends on.
    const song_entry entry = read_sound_resource(data, {});
    EXPECT_EQ(outcome_of(entry), c.expected) << c.what;
    if (entry.what == song_entry::outcome::music) {
      // A quarter note of 500000 microseconds in 30 ticks makes 60 ticks a second. Other outcomes
      // have no music to check.
      EXPECT_EQ(entry.music.division, 30) << c.what;
      EXPECT_EQ(entry.music.tempo, 500000u) << c.what;
    }
  }
}

TEST(ReadSoundResource, TurnsTheReverbControllerIntoTheGamesReverbWrite) {
  song_context context;
  // The table has to exist before its entries are written through the dereference below.
  context.sci_reverb.emplace();
  (*context.sci_reverb)[3] = {1, 2, 3};
  (*context.sci_reverb)[4] = {0, 7, 4};
  // 3, 3 again (no change), 11 and 127 (no entry), then 4.
  const auto data =
      resource("", sci0_header("00", {{1, "01 01"}}) +
                       "sound-events 00 B1 50 03 05 B1 50 03 00 BF 50 0B "
                       "00 B1 50 7F 05 B1 50 04 00 91 3C 40 00 FC");
  const song_entry entry = read_sound_resource(data, context);
  // Two writes are expected from six controller events. The second stands at tick 10 (5 + 5), so
  // the ignored events still let their delays count.
  EXPECT_EQ(outcome_of(entry),
            mt32_only + "0: " +
                hex(dump_builder::dt1_message(
                    {0x10, 0x00, 0x01}, std::vector<std::uint8_t>{1, 2, 3})) +
                "\n10: " +
                hex(dump_builder::dt1_message(
                    {0x10, 0x00, 0x01}, std::vector<std::uint8_t>{0, 7, 4})) +
                "\n10: 91 3C 40\nend 10");
}

TEST(ReadSoundResource, ReportsATrackListPointingPastTheEnd) {
  // Device 0C, one entry of offset 9 and size 0x20, in 12 bytes.
  const std::vector<std::uint8_t> data = {0x0C, 0x00, 0x00, 0x09, 0x00, 0x20,
                                          0x00, 0xFF, 0xFF, 0x01, 0x00, 0xFC};
  // The start at 9 is inside the data, with 3 bytes left there. It is the end, 9 + 32 = 41, that
  // lies past 12, so testing the offset alone would miss this.
  const song_entry entry = read_sound_resource(data, {});
  EXPECT_EQ(outcome_of(entry),
            "damaged: a channel of the track for device 0C runs past the end "
            "of the data");
}

TEST(ReadSoundResource, PassesOverThePriorityTrack) {
  // F0 with its priority entry (no channel behind it), then the MT-32's
  // track of one channel at 0x11.
  const std::vector<std::uint8_t> data = {
      0xF0, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x0C,
      0x00, 0x00, 0x11, 0x00, 0x08, 0x00, 0xFF, 0xFF, 0x01,
      0x01, 0x00, 0x91, 0x3C, 0x40, 0x00, 0xFC};
  // The channel's 8 bytes from 0x11 end at 25, exactly the size of the data, which must not count
  // as running past the end. Being the track's one remapped channel, channel 1 comes out as 8.
  EXPECT_EQ(outcome_of(read_sound_resource(data, {})), "0: 98 3C 40\nend 0");
}

// Both the name and the first bytes have to fit. The type byte 04 is taken with or without its top
// bit (84), while 89 is refused even under a sound's name. Letter case in the name does not
// matter, and the digits are decimal.
TEST(SoundFileNumber, TakesBothNamingsWithASoundHeader) {
  const std::vector<std::uint8_t> sound = {0x84, 0x00, 0x00, 0xFC};
  const std::vector<std::uint8_t> bare = {0x04, 0x01, 0x00, 0x00, 0xFC};
  const std::vector<std::uint8_t> patch = {0x89, 0x00, 0x00};
  EXPECT_EQ(sound_file_number("sound.001", sound), 1u);
  EXPECT_EQ(sound_file_number("SOUND.120", bare), 120u);
  EXPECT_EQ(sound_file_number("45.snd", sound), 45u);
  EXPECT_EQ(sound_file_number("45.SND", sound), 45u);
  EXPECT_EQ(sound_file_number("sound.001", patch), std::nullopt);
  EXPECT_EQ(sound_file_number("sound.abc", sound), std::nullopt);
  EXPECT_EQ(sound_file_number("view.001", sound), std::nullopt);
  // The second byte counts extra header bytes: 04 01 is followed by one, so 2 + 1 bytes are
  // skipped and 00 FC remain.
  EXPECT_EQ(hex(sound_file_data(bare)), "00 FC");
}

TEST(PatchReverbTable, ReadsTheClassicLayoutsColumns) {
  // Reverb data at 74: eleven modes, eleven times, eleven levels.
  std::string settings = "settings 64 00 01";
  for (int i = 0; i < 11; ++i) settings += " 00";  // the reverb SysEx
  for (int column = 0; column < 3; ++column) {
    for (int i = 0; i < 11; ++i) {
      char text[4];
      // The high digit tells the column and the low one the mode, so a mix-up of rows and columns
      // shows. Mode 10 has 0A, 1A and 2A, taken from places 10, 21 and 32 of the 33 bytes.
      std::snprintf(text, sizeof text, " %02X", column * 16 + i);
      settings += text;
    }
  }
  const auto patch = testing::compiled("sierra no-header\n" + settings +
                                       "\ntimbres timbre:Castle\n");
  const auto table = patch_reverb_table(patch);
  // Stops here on an empty result, which the next lines would dereference.
  ASSERT_TRUE(table);
  EXPECT_EQ((*table)[0], (std::array<std::uint8_t, 3>{0x00, 0x10, 0x20}));
  EXPECT_EQ((*table)[10], (std::array<std::uint8_t, 3>{0x0A, 0x1A, 0x2A}));

  // Zeros of either length give no table at all, rather than a table filled with zeros.
  EXPECT_FALSE(patch_reverb_table(std::vector<std::uint8_t>(1155, 0)));
  EXPECT_FALSE(patch_reverb_table(std::vector<std::uint8_t>(100, 0)));
}

}  // namespace
}  // namespace velqora
