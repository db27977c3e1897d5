/*
 * Checks how XMIDI songs become playable ones: read_xmidi_songs turns each song's EVNT data into
 * events with ticks and hands the song to a sink with its outcome. Most checks compare text, not
 * structures: played() wraps a list of directives as the only song of a bare file, read() compiles
 * and reads it, and events_of() writes the result one event a line. The table of play cases
 * therefore shows input and output side by side. The other tests cover naming and what becomes of
 * damaged or empty songs.
 */
#include "carriers/xmidi_songs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "compiled_script.h"
#include "dump_builder.h"

namespace velqora {
namespace {

using testing::compiled;

// The songs a reading hands over, each as its name, source, outcome and
// its events in words.
struct kept_songs final : song_sink {
  std::vector<song_entry> entries;
  void take(song_entry&& entry) override {
    entries.push_back(std::move(entry));
  }
};

// Puts a space before each byte, so the result can follow a tick or a word directly; four chars
// hold the space, two digits and the terminator.
std::string hex(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (const std::uint8_t b : bytes) {
    char digits[4];
    std::snprintf(digits, sizeof digits, " %02X", b);
    text += digits;
  }
  return text;
}

// One line an event: "TICK HEX..." for a channel message, "TICK dt1 ADDRESS
// DATA..." for an MT-32 write whose checksum is right, "TICK sysex HEX..."
// for another message, "TICK marker TEXT"; then "end TICK".
std::string events_of(const song& s) {
  std::string text;
  for (const song_event& e : s.events) {
    const auto b = s.bytes(e);
    text += std::to_string(e.tick);
    if (e.what == song_event::kind::marker) {
      text += " marker " + std::string(b.begin(), b.end());
    } else if (e.what == song_event::kind::sysex) {
      // Ten bytes are the frame alone: F0, four header bytes, three address bytes, checksum and
      // F7. More than ten means at least one data byte, and testing the size first keeps the
      // indexing in range.
      const bool dt1 = b.size() > 10 && b[1] == 0x41 && b[2] == 0x10 &&
                       b[3] == 0x16 && b[4] == 0x12;
      unsigned sum = 0;
      // Adds address, data and checksum and stops before F7. For 20 00 00 41 the sum is 97 and the
      // checksum 31, which makes 128; a wrong checksum leaves a remainder, and the message is
      // printed as sysex instead.
      for (std::size_t i = 5; i + 1 < b.size(); ++i) sum += b[i];
      if (dt1 && sum % 128 == 0) {
        // Drops the five bytes in front and the checksum and F7 behind: 11 bytes leave 4, the
        // address and one data byte.
        text += " dt1" + hex(b.subspan(5, b.size() - 7));
      } else {
        text += " sysex" + hex(b);
      }
    } else {
      text += hex(b);
    }
    text += "\n";
  }
  return text + "end " + std::to_string(s.end_tick);
}

std::vector<song_entry> read(std::string_view file_name,
                             const std::string& script) {
  kept_songs kept;
  // The compiled file is a temporary gone after this call, while the entries are examined later,
  // so a song has to hold its own event bytes.
  read_xmidi_songs(file_name, compiled(script), kept);
  return std::move(kept.entries);
}

// The events of a bare file's one song, or its outcome's words.
std::string played(const std::string& events) {
  const auto entries = read("T.XMI", "xmi bare\nsong\n" + events);
  // A wrong number of songs comes back as text, so it shows up in the caller's comparison.
  if (entries.size() != 1) return "songs: " + std::to_string(entries.size());
  const song_entry& e = entries.front();
  switch (e.what) {
    case song_entry::outcome::music:
      // Checked for each case that yields music, so a tempo event in a song must leave both values
      // alone. At 500000 microseconds a quarter note and 60 ticks in it, a second has 120 ticks.
      EXPECT_EQ(e.music.division, 60);
      EXPECT_EQ(e.music.tempo, 500000u);
      return events_of(e.music);
    case song_entry::outcome::no_music:
      return "no music";
    case song_entry::outcome::damaged:
      return "damaged: " + e.reason;
    default:
      return "digital";
  }
}

TEST(XmidiSongs, NamesEachSongOfAFileAfterItsStemAndNumber) {
  std::string script = "xmi xdir\n";
  // Eleven songs reach the two-digit number 10, which shows that names pad the number (02) while
  // sources do not (song 0).
  for (int i = 0; i < 11; ++i)
    script += "song\nnote 0 1 91 3C 40\nend-of-track 1\n";
  const auto entries = read("SOUND/KYRA1A.XMI", script);
  ASSERT_EQ(entries.size(), 11u);
  EXPECT_EQ(entries[0].name, "KYRA1A 00");
  EXPECT_EQ(entries[0].source, "SOUND/KYRA1A.XMI, song 0");
  EXPECT_EQ(entries[2].name, "KYRA1A 02");
  EXPECT_EQ(entries[10].name, "KYRA1A 10");
  EXPECT_EQ(entries[10].source, "SOUND/KYRA1A.XMI, song 10");
  for (const song_entry& e : entries) {
    EXPECT_EQ(e.what, song_entry::outcome::music) << e.name;
  }

  const auto bare = read("INTRO.XMI",
                         "xmi bare\nsong\nnote 0 1 91 3C 40\n"
                         "end-of-track 1\n");
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_EQ(bare[0].name, "INTRO");
  EXPECT_EQ(bare[0].source, "INTRO.XMI");
}

TEST(XmidiSongs, ReadsTheSongsAfterADamagedOrEmptyOne) {
  const auto entries =
      read("A.XMI",
           "xmi xdir\nsong\nnote 0 1 91 3C\nsong\nend-of-track 0\n"
           "song\nnote 2 1 91 3C 40\nend-of-track 0\n");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].what, song_entry::outcome::damaged);
  // Past the FORM XDIR (22 bytes), the CAT and FORM headers and the EVNT
  // header.
  EXPECT_EQ(entries[0].reason, "ends inside an event at offset 0x36");
  EXPECT_EQ(entries[1].what, song_entry::outcome::no_music);
  EXPECT_TRUE(entries[1].music.events.empty());
  EXPECT_EQ(entries[2].what, song_entry::outcome::music);
  // The note starts at 2 and lasts 1 tick, so the song ends at 3 although its end-of-track comes
  // at 2.
  EXPECT_EQ(events_of(entries[2].music), "2 91 3C 40\n3 81 3C 00\nend 3");
}

TEST(XmidiSongs, AFileWithoutXmidiChunksHasNoSongs) {
  EXPECT_TRUE(
      read("X.XMI", "raw \"MThd\" 00 00 00 06 00 00 00 01 00 3C").empty());
}

struct play_case {
  const char* what;
  const char* events;  // the song's directives
  // Ticks here are absolute, while the directives give delays. In the first case the strikes fall
  // at 0, 5 and 305, the ends at 10, 6 (a duration of 0 counts as 1) and 306, and the end-of-track
  // 20 ticks after the last strike gives 325.
  const char* played;  // events_of, or the outcome
};

// The patch writes expected here follow from the program number: entries start at 05 00 00 and
// take 8 bytes each, with 7 bits to an address byte. Program 05 gives 5 * 8 = 40, address 05 00
// 28; program 46 (70) gives 560 = 4 * 128 + 48, address 05 04 30. The two data bytes of a bank
// case split the same number by 64: 5 becomes 00 05 and 70 becomes 01 06.
const play_case play_cases[] = {
    {"a note ends at start + duration, a duration of 0 after one tick; "
     "delays add up",
     "note 0 10 91 3C 40\nnote 5 0 92 40 50\nnote 300 1 93 41 51\n"
     "end-of-track 20\n",
     "0 91 3C 40\n5 92 40 50\n6 82 40 00\n10 81 3C 00\n305 93 41 51\n"
     "306 83 41 00\nend 325"},
    {"a key struck again keeps the earlier end",
     "note 0 10 91 3C 40\nnote 2 20 91 3C 41\nend-of-track 40\n",
     "0 91 3C 40\n2 91 3C 41\n10 81 3C 00\nend 42"},
    {"a key struck again to end sooner is ended before the strike",
     "note 0 20 91 3C 40\nnote 2 5 91 3C 41\nend-of-track 40\n",
     "0 91 3C 40\n2 81 3C 00\n2 91 3C 41\n7 81 3C 00\nend 42"},
    {"the note-offs due go before the events of their tick",
     "note 0 5 91 3C 40\nnote 0 5 92 3C 40\nnote 5 5 91 3C 41\n"
     "delta 0 B1 07 64\nend-of-track 5\n",
     "0 91 3C 40\n0 92 3C 40\n5 81 3C 00\n5 82 3C 00\n5 91 3C 41\n"
     "5 B1 07 64\n10 81 3C 00\nend 10"},
    {"velocity 0 is a note-off, and the waiting one is dropped",
     "note 0 10 91 3C 40\nnote 3 5 91 3C 00\nend-of-track 20\n",
     "0 91 3C 40\n3 81 3C 00\nend 23"},
    {"a note sounding past the end-of-track ends the song later",
     "note 0 50 91 3C 40\nend-of-track 10\n",
     "0 91 3C 40\n50 81 3C 00\nend 50"},
    {"tempo events change nothing; meta events are not sent",
     "meta 0 51 0F 42 40\nnote 0 60 91 3C 40\nmeta 60 51 01 00 00\n"
     "meta 0 01 \"text\"\nnote 0 60 91 3E 40\nend-of-track 60\n",
     "0 91 3C 40\n60 81 3C 00\n60 91 3E 40\n120 81 3E 00\nend 120"},
    {"FOR and NEXT are marks; BREAK and the loop controllers are not sent",
     "delta 0 B1 74 00\nnote 0 10 91 3C 40\ndelta 10 B1 75 00\n"
     "delta 0 B1 75 7F\nend-of-track 0\n",
     "0 marker loopStart\n0 91 3C 40\n10 81 3C 00\n10 marker loopEnd\n"
     "end 10"},
    {"a locked channel plays on the highest free channel with the fewest "
     "sounding notes, never 9, until released",
     "note 0 100 98 3C 40\ndelta 0 BA 6E 7F\nnote 0 1 9A 40 50\n"
     "delta 0 BB 6E 40\nnote 0 1 9B 41 50\ndelta 0 BA 6E 00\n"
     "note 0 1 9A 42 50\nend-of-track 100\n",
     "0 98 3C 40\n0 97 40 50\n0 96 41 50\n0 B7 7B 00\n0 9A 42 50\n"
     "1 8A 40 00\n1 86 41 00\n1 8A 42 00\n100 88 3C 00\nend 100"},
    {"a note struck before its channel is locked ends where it was struck",
     "note 0 10 98 3C 40\ndelta 2 B8 6E 7F\nnote 0 4 98 3E 40\n"
     "end-of-track 10\n",
     "0 98 3C 40\n2 97 3E 40\n6 87 3E 00\n10 88 3C 00\nend 12"},
    {"a key struck again after its channel is locked ends where it sounded",
     "note 0 10 98 3C 40\ndelta 2 B8 6E 7F\nnote 0 20 98 3C 40\n"
     "end-of-track 30\n",
     "0 98 3C 40\n2 88 3C 00\n2 97 3C 40\n10 87 3C 00\nend 32"},
    {"a released channel gets back the settings it had when seized",
     "delta 0 BA 6E 7F\ndelta 0 BA 07 50\ndelta 0 CA 10\ndelta 0 EA 00 50\n"
     "delta 0 BA 0A 20\ndelta 0 BA 6E 00\nnote 0 1 91 3C 40\n"
     "end-of-track 1\n",
     "0 B8 07 50\n0 C8 10\n0 E8 00 50\n0 B8 0A 20\n0 B8 07 7F\n"
     "0 B8 0A 40\n0 C8 7A\n0 E8 00 40\n0 91 3C 40\n1 81 3C 00\nend 1"},
    {"a channel protected from locking is seized only when no other is free",
     "delta 0 B8 6F 7F\ndelta 0 BA 6E 7F\nnote 0 1 9A 40 50\n"
     "delta 0 B1 6E 7F\ndelta 0 B2 6E 7F\ndelta 0 B3 6E 7F\n"
     "delta 0 B4 6E 7F\ndelta 0 B5 6E 7F\ndelta 0 B6 6E 7F\n"
     "delta 0 B0 6E 7F\nnote 0 1 90 41 50\nend-of-track 1\n",
     "0 97 40 50\n0 98 41 50\n1 87 40 00\n1 88 41 00\nend 1"},
    {"a patch bank select points the patch at its built-in timbre at the "
     "next program change that finds it set up for another bank",
     "delta 0 C1 00\ndelta 0 B1 72 01\ndelta 0 C1 05\ndelta 0 C1 05\n"
     "delta 0 C2 05\ndelta 0 C2 05\ndelta 0 B3 72 02\ndelta 0 C3 46\n"
     "note 0 1 91 3C 40\nend-of-track 1\n",
     "0 C1 00\n0 dt1 05 00 28 00 05\n0 C1 05\n0 C1 05\n"
     "0 dt1 05 00 28 00 05\n0 C2 05\n0 C2 05\n0 dt1 05 04 30 01 06\n"
     "0 C3 46\n0 91 3C 40\n1 81 3C 00\nend 1"},
    {"the Miles controller writes are sent at the completing controller",
     "note 0 1 91 3C 40\nmiles-dt1 0 1 20 00 00 41 42\n"
     "delta 0 B0 25 05\ndelta 0 B0 26 00\ndelta 0 B0 27 00\n"
     "delta 0 B0 28 01\ndelta 7 B0 29 02\nend-of-track 0\n",
     "0 91 3C 40\n0 dt1 20 00 00 41 42\n1 81 3C 00\n7 dt1 05 00 00 01 02\n"
     "end 7"},
    {"58 to 63 are MT-32 writes: the channel's patch, then its program "
     "again; the reverb",
     "delta 0 C2 10\ndelta 0 B2 3B 00\ndelta 0 B1 3C 0C\ndelta 0 B1 3D 03\n"
     "delta 0 B1 3E 05\ndelta 0 B1 3F 07\ndelta 0 B1 3A 24\n"
     "note 0 1 91 3C 40\nend-of-track 1\n",
     "0 C2 10\n0 dt1 05 01 06 00\n0 C2 10\n0 dt1 05 04 24 0C\n0 C1 44\n"
     "0 dt1 10 00 01 03\n0 dt1 10 00 02 05\n0 dt1 10 00 03 07\n"
     "0 91 3C 40\n1 81 3C 00\nend 1"},
    {"a program change on channel 9 is not sent; other events pass",
     "delta 0 C9 05\ndelta 0 C3 05\ndelta 0 B3 07 64\ndelta 0 E3 00 40\n"
     "delta 0 D3 10\ndelta 0 B3 70 7F\ndelta 0 B3 71 7F\ndelta 0 B3 73 7F\n"
     "delta 0 B3 76 00\ndelta 0 B3 77 01\ndelta 0 B3 78 01\n"
     "note 0 1 99 24 40\nend-of-track 1\n",
     "0 C3 05\n0 B3 07 64\n0 E3 00 40\n0 D3 10\n0 99 24 40\n1 89 24 00\n"
     "end 1"},
    {"F0 events are sent whole; an F7 escape only as a whole message; a "
     "write without data is left out",
     "sysex-dt1 0 20 00 00 \"A\"\nescape-dt1 0 20 00 00 \"B\"\n"
     "packet 0 01 02\nsysex 0 41 10 16 12 20 00 00 60 F7\nsysex 0 7D 01\n"
     "note 0 1 91 3C 40\nend-of-track 1\n",
     "0 dt1 20 00 00 41\n0 dt1 20 00 00 42\n0 sysex F0 7D 01 F7\n"
     "0 91 3C 40\n1 81 3C 00\nend 1"},
    {"a song without a note has no music",
     "sysex-dt1 0 20 00 00 \"A\"\ndelta 0 C1 05\nnote 0 1 91 3C 00\n"
     "end-of-track 10\n",
     "no music"},
    {"an event cut short by the chunk's end", "note 0 10 91 3C\n",
     "damaged: ends inside an event at offset 0x14"},
    {"an event of unknown kind", "note 0 1 91 3C 40\ndelta 3 F4\n",
     "damaged: has an event of unknown kind (status F4) at offset 0x19"},
    {"a channel event cut by a status byte", "delta 0 B1 07 91\n",
     "damaged: has a channel event cut short by a status byte at offset "
     "0x14"},
    {"no end-of-track event", "note 0 1 91 3C 40\n",
     "damaged: has no end-of-track event at offset 0x18"},
};

// Channel locking takes the most care to follow. Controller 6E seizes another channel for the one
// that asks: with a note sounding on 8, the request from A gets 7 and the next, from B, gets 6, as
// 7 is taken. The release sends B7 7B 00 on the seized channel, and the end of key 40, still
// waiting, then goes out on A itself. Where 6F protects channel 8, seven requests are served
// before the eighth gets it.
TEST(XmidiSongs, PlaysEachSongAsTheMilesDriverSendsIt) {
  for (const play_case& c : play_cases) {
    EXPECT_EQ(played(c.events), c.played) << c.what;
  }
}

TEST(XmidiSongs, ASongWithoutEventsIsDamaged) {
  // The FORM declares 4 bytes, just its XMID type, so it counts as a song but has no EVNT; the
  // offset named is that of the FORM itself, 0.
  const auto entries = read("E.XMI", "raw \"FORM\" 00 00 00 04 \"XMID\"\n");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].what, song_entry::outcome::damaged);
  EXPECT_EQ(entries[0].reason, "has no EVNT chunk at offset 0x0");
}

}  // namespace
}  // namespace velqora
