/*
 * Checks how Standard MIDI Files, plain or inside a RIFF file, become songs with their tracks
 * merged into one list of events. Scripts are compiled to file bytes, the reader hands its entry
 * to collected_songs, and listed writes the music as text to compare with a table. A second table
 * covers the files that give no music, with the outcome and the reason for each.
 */
#include "carriers/smf_songs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "compiled_script.h"

namespace velqora {
namespace {

using testing::compiled;

// Entries pile up over several reads into the same sink, so a later read's song comes after the
// earlier ones.
class collected_songs final : public song_sink {
 public:
  void take(song_entry&& entry) override { songs.push_back(std::move(entry)); }
  std::vector<song_entry> songs;
};

// The song's events, one a line: "TICK KIND HEX...", then "end TICK".
std::string listed(const song& music) {
  // Indexed by the value of song_event::kind, so the names must keep the order of its enumerators.
  // A kind added there needs a name here, or the lookup runs past the array.
  static constexpr const char* kinds[] = {"channel", "sysex", "marker",
                                          "tempo"};
  std::string text;
  for (const song_event& event : music.events) {
    text +=
        std::to_string(event.tick) + " " + kinds[static_cast<int>(event.what)];
    for (const std::uint8_t byte : music.bytes(event)) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02X", byte);
      text += hex;
    }
    text += "\n";
  }
  return text + "end " + std::to_string(music.end_tick) + "\n";
}

// Each read must hand over exactly one entry, also when the file is damaged. If none came, the
// failure is recorded and a blank entry returned, since front() on an empty vector is undefined.
song_entry read_one(const std::string& script,
                    std::string_view name = "song.mid") {
  const auto file = compiled(script);
  collected_songs sink;
  read_smf_song(name, file, sink);
  EXPECT_EQ(sink.songs.size(), 1u);
  return sink.songs.empty() ? song_entry{} : std::move(sink.songs.front());
}

struct music_case {
  const char* what;
  const char* script;
  const char* events;
};

// Ticks are sums of the deltas within a track. In the format 1 case the tracks end at 10 + 20 = 30
// and 10 + 5 + 35 = 50, and the song ends with the longer one. In the format 2 case the first
// track ends at 10 + 5 = 15, so the second track's note at 2 comes at 17 and the song ends at 20.
const music_case music_cases[] = {
    {"format 1 merges by tick, a tie to the lower track; running status is "
     "undone",
     "smf 1 96\n"
     "track\ndelta 0 C1 05\ndelta 10 91 3C 40\ndelta 0 3C 00\n"
     "end-of-track 20\n"
     "track\ndelta 10 92 40 40\ndelta 5 40 00\nend-of-track 35\n",
     "0 channel C1 05\n10 channel 91 3C 40\n10 channel 91 3C 00\n"
     "10 channel 92 40 40\n15 channel 92 40 00\nend 50\n"},
    {"format 0: one track, program changes and channel pressure of one data "
     "byte",
     "smf 0 48\ntrack\ndelta 0 C0 01\ndelta 0 02\ndelta 3 D0 7F\n"
     "delta 0 90 3C 40\nend-of-track 7\n",
     "0 channel C0 01\n0 channel C0 02\n3 channel D0 7F\n3 channel 90 3C 40\n"
     "end 10\n"},
    {"continuation packets join their F0 event at its tick; a meta event "
     "between them keeps its own",
     "smf 0 96\ntrack\nsysex 0 41 10 16 12 10 00 16\nmeta 5 51 07 A1 20\n"
     "packet 5 04 56 F7\ndelta 0 90 3C 40\nend-of-track 0\n",
     "0 sysex F0 41 10 16 12 10 00 16 04 56 F7\n5 tempo 07 A1 20\n"
     "10 channel 90 3C 40\nend 10\n"},
    {"an escape of a whole message is one; other escapes and a message a "
     "channel event breaks off are left out",
     "smf 0 96\ntrack\nescape-dt1 0 10 00 16 04\npacket 0 F8\n"
     "sysex 0 41 10 16 12 10 00 16\ndelta 0 90 3C 40\npacket 0 04 56 F7\n"
     "end-of-track 0\n",
     "0 sysex F0 41 10 16 12 10 00 16 04 56 F7\n0 channel 90 3C 40\nend 0\n"},
    {"tempo events and markers are kept, other meta events dropped",
     "smf 0 96\ntrack\nmeta 0 03 \"Title\"\nmeta 0 51 07 A1 20\n"
     "meta 0 06 \"loopStart\"\ndelta 4 90 3C 40\nmeta 2 01 \"cue\"\n"
     "meta 0 51 0F 42 40\nmeta 0 06 \"loopEnd\"\nend-of-track 0\n",
     "0 tempo 07 A1 20\n0 marker 6C 6F 6F 70 53 74 61 72 74\n"
     "4 channel 90 3C 40\n6 tempo 0F 42 40\n6 marker 6C 6F 6F 70 45 6E 64\n"
     "end 6\n"},
    {"format 2 plays its tracks one after the other",
     "smf 2 96\ntrack\ndelta 0 90 3C 40\ndelta 10 3C 00\nend-of-track 5\n"
     "track\ndelta 2 91 40 40\nend-of-track 3\n",
     "0 channel 90 3C 40\n10 channel 90 3C 00\n17 channel 91 40 40\nend 20\n"},
    {"a track running past the end of the file is read as far as it goes",
     "smf 1 96\ntrack\ndelta 0 90 3C 40\nend-of-track 4\n"
     "track length=1000\ndelta 2 91 40 40\ndelta 3 40\n",
     "0 channel 90 3C 40\n2 channel 91 40 40\nend 5\n"},
};

TEST(SmfSongs, ReadsTheMusicAtItsTicks) {
  for (const music_case& c : music_cases) {
    SCOPED_TRACE(c.what);
    const song_entry entry = read_one(c.script);
    EXPECT_EQ(entry.what, song_entry::outcome::music) << entry.reason;
    EXPECT_EQ(listed(entry.music), c.events);
  }
}

TEST(SmfSongs, KeepsTheDivisionAndStartsAtTheDefaultTempo) {
  const song_entry entry =
      read_one("smf 1 480\ntrack\ndelta 0 90 3C 40\nend-of-track 0\n",
               "MUSIC/Intro.Theme.mid");
  // The folder and the last extension are taken off, and the other dot stays. The source keeps the
  // whole path.
  EXPECT_EQ(entry.name, "Intro.Theme");
  EXPECT_EQ(entry.source, "MUSIC/Intro.Theme.mid");
  EXPECT_EQ(entry.music.division, 480);
  // No tempo event is in the file, so the standard's default of 120 quarter notes a minute
  // applies.
  EXPECT_EQ(entry.music.tempo, 500000u);
}

struct outcome_case {
  const char* what;
  const char* script;
  song_entry::outcome outcome;
  const char* reason;
};

// Some numbers are chosen for their bits. 59176 is E728 in hex, and its set top bit marks SMPTE
// time. 268435456 is 2 to the 28th, the first delta that does not fit four bytes of 7 bits each.
// The "no note" case has a note-on of velocity 0, which is a note-off.
const outcome_case outcome_cases[] = {
    {"SMPTE time", "smf 1 59176\ntrack\ndelta 0 90 3C 40\nend-of-track 0\n",
     song_entry::outcome::damaged,
     "its time is in SMPTE frames, which the songs' files do not keep"},
    {"no note",
     "smf 0 96\ntrack\ndelta 0 C0 01\ndelta 0 90 3C 00\nend-of-track 0\n",
     song_entry::outcome::no_music, ""},
    {"damage before any note",
     "smf 0 96\ntrack\ndelta 0 C0 01\ndelta 0 B0 07\n",
     song_entry::outcome::damaged, "track 1 ends inside an event"},
    {"a delta time of 5 bytes before the first note",
     "smf 0 96\ntrack\ndelta 268435456 90 3C 40\nend-of-track 0\n",
     song_entry::outcome::damaged,
     "track 1 has a delta time longer than 4 bytes"},
    {"a format past 2", "smf 3 96\ntrack\nend-of-track 0\n",
     song_entry::outcome::damaged,
     "format 3 is not a Standard MIDI File format"},
    {"a header cut short", "raw \"MThd\" 00 00 00 06 00",
     song_entry::outcome::damaged, "the header chunk is cut short"},
};

TEST(SmfSongs, SaysWhyThereIsNoMusic) {
  for (const outcome_case& c : outcome_cases) {
    SCOPED_TRACE(c.what);
    const song_entry entry = read_one(c.script);
    EXPECT_EQ(entry.what, c.outcome);
    EXPECT_EQ(entry.reason, c.reason);
    // An entry without music is named all the same, so it can be reported.
    EXPECT_EQ(entry.name, "song");
  }
}

TEST(SmfSongs, ReadsTheFileInARiffMidiFile) {
  // The LIST chunk before the MIDI data has to be passed over. Its 7 bytes are an odd size, which
  // RIFF pads to an even one.
  const auto file = compiled(
      "rmi 0 96\nriff-chunk LIST \"INFOabc\"\ntrack\ndelta 0 90 3C 40\n"
      "end-of-track 8\n");
  collected_songs sink;
  read_riff_midi_song("tune.rmi", file, sink);
  ASSERT_EQ(sink.songs.size(), 1u);
  EXPECT_EQ(sink.songs[0].name, "tune");
  EXPECT_EQ(sink.songs[0].what, song_entry::outcome::music);
  EXPECT_EQ(listed(sink.songs[0].music), "0 channel 90 3C 40\nend 8\n");

  // The size 4 covers the form type RMID alone, so the file ends before any chunk.
  const auto empty = compiled("raw \"RIFF\" 04 00 00 00 \"RMID\"");
  read_riff_midi_song("tune.rmi", empty, sink);
  ASSERT_EQ(sink.songs.size(), 2u);
  EXPECT_EQ(sink.songs[1].what, song_entry::outcome::damaged);
  EXPECT_EQ(sink.songs[1].reason, "it holds no data chunk");
}

}  // namespace
}  // namespace velqora
