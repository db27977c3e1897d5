/*
 * Builds small game folders from scripts, reads them with read_game_sounds and checks the entries
 * that reach a sink. compiled_folder turns a script into files by name; sounds_of puts those in
 * memory, runs the read and returns the entries in the order they came. Where the music itself
 * matters, alone reads the same content as a single loose file, and the two results are compared
 * instead of spelling out the expected bytes.
 */
#include "carriers/sci/game_sounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "carriers/sci/sound_resource.h"
#include "dump_builder.h"
#include "memory_files.h"

namespace velqora {
namespace {

// Keeps the entries in the order take receives them, so a test can check that order by index.
class recording_sink final : public song_sink {
 public:
  void take(song_entry&& entry) override {
    entries.push_back(std::move(entry));
  }
  std::vector<song_entry> entries;
};

std::map<std::string, std::vector<std::uint8_t>> compiled_folder(
    const std::string& script) {
  std::string error;
  auto files = dump_builder::compile_game_script(script, error);
  // A script that does not compile is recorded as a failure without stopping the test: the map
  // comes back empty and the caller's own checks go on from there.
  EXPECT_TRUE(files) << error << "\n" << script;
  std::map<std::string, std::vector<std::uint8_t>> named;
  if (files) {
    for (auto& [name, bytes] : *files) named[name] = std::move(bytes);
  }
  return named;
}

// `expect_found` is the value read_game_sounds must return. A mismatch is recorded, and the
// entries still come back for the test to look at.
std::vector<song_entry> sounds_of(
    std::map<std::string, std::vector<std::uint8_t>> folder,
    bool expect_found = true) {
  testing::memory_files files(std::move(folder));
  recording_sink sink;
  EXPECT_EQ(read_game_sounds(files, {}, sink), expect_found);
  // A member of a local object is not moved implicitly on return; without std::move the whole
  // vector would be copied.
  return std::move(sink.entries);
}

// Two songs a layout: their content directives.
const std::string sci0_song =
    "sound-header 00 00 00 01 01\n"
    "sound-events 00 C1 05 00 91 3C 40 0A 3C 00 00 FC\n";
// Differs from sci0_song in its note and its length, so a mix-up shows. F8 00 waits 240 ticks,
// which ends this song at tick 240, where sci0_song ends at 10.
const std::string other_sci0_song =
    "sound-header 00 00 00 01 01\n"
    "sound-events 00 91 40 40 F8 00 40 00 00 FC\n";
const std::string tracks_song =
    "sound-track 0C\n"
    "sound-channel 01 01 00 C1 05 00 91 3C 40 0A 3C 00 00 FC\n";

// The song the same content gives when read on its own.
song_entry alone(const std::string& options, const std::string& content) {
  // The script is written for sci0 whatever game the test is about, so a song in another layout
  // has to name it in `options`.
  auto files = compiled_folder("game sci0\nsound 1 file=sound.001 only " +
                               options + "\n" + content);
  // `files` has to live through this call, because sound_file_data gives a view of the bytes held
  // there.
  return read_sound_resource(sound_file_data(files["sound.001"]), {});
}

std::vector<std::uint8_t> all_bytes(const song& music) { return music.data; }

// One way of packing in one game. `source` ends with the method in parentheses, except for a
// stored sound, which names none.
struct stored_case {
  std::string game;
  std::string method;
  std::string source;  // of sound 12
};

TEST(ReadGameSounds, UnpacksSoundsOfEveryMethodInNumberOrder) {
  const stored_case cases[] = {
      {"sci0", "stored", "sound 12 in RESOURCE.001"},
      {"sci0", "lzw", "sound 12 in RESOURCE.001 (LZW)"},
      {"sci0", "huffman", "sound 12 in RESOURCE.001 (Huffman)"},
      {"sci1-early", "huffman", "sound 12 in RESOURCE.000 (Huffman)"},
      {"sci1-early", "lzw1", "sound 12 in RESOURCE.000 (LZW1)"},
      {"sci1-late", "lzw1", "sound 12 in RESOURCE.000 (LZW1)"},
      {"sci11", "dcl", "sound 12 in RESOURCE.000 (DCL)"},
      {"sci2", "stac", "sound 12 in RESOURCE.000 (STACpack)"},
      {"sci21", "stac", "sound 12 in RESSCI.001 (STACpack)"},
  };
  for (const stored_case& c : cases) {
    // The games after sci0 write tracks without being told. The layout is spelt out for alone,
    // whose script is a sci0 one.
    const bool sci0 = c.game == "sci0";
    const std::string layout = sci0 ? "" : "layout=tracks";
    const std::string song = sci0 ? sci0_song : tracks_song;
    // Sound 12 comes first in the volume; the map's order is no matter.
    const std::string script =
        "game " + c.game + "\nfiller 2\nsound 12 method=" + c.method + "\n" +
        song + "sound 3 method=" + c.method + "\n" + song;
    const auto entries = sounds_of(compiled_folder(script));
    // ASSERT rather than EXPECT, since the next lines index two entries.
    ASSERT_EQ(entries.size(), 2u) << script;
    EXPECT_EQ(entries[0].name, "sound 003") << script;
    EXPECT_EQ(entries[1].name, "sound 012") << script;
    EXPECT_EQ(entries[1].source, c.source) << script;
    const song_entry expected = alone(layout, song);
    for (const song_entry& entry : entries) {
      ASSERT_EQ(entry.what, song_entry::outcome::music)
          << script << entry.reason;
      EXPECT_EQ(all_bytes(entry.music), all_bytes(expected.music)) << script;
      // Ticks belong to the events and not to the compared bytes, so the end tick is checked as
      // well.
      EXPECT_EQ(entry.music.end_tick, expected.music.end_tick) << script;
    }
  }
}

TEST(ReadGameSounds, LooseFilesWinOverTheVolumesCopies) {
  // The script writes four sounds but three numbers: sound 2 stands both in the volume and as a
  // file, and gives one entry. The file holds the other song, so the bytes show which copy was
  // read.
  const auto entries = sounds_of(
      compiled_folder("game sci0\n"
                      "sound 2\n" +
                      sci0_song + "sound 2 file=sound.002 only\n" +
                      other_sci0_song + "sound 1\n" + sci0_song +
                      "sound 1000 file=1000.snd only\n" + other_sci0_song));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "sound 001");
  EXPECT_EQ(entries[0].source, "sound 1 in RESOURCE.001 (LZW)");
  EXPECT_EQ(entries[1].name, "sound 002");
  EXPECT_EQ(entries[1].source, "sound.002");
  EXPECT_EQ(all_bytes(entries[1].music),
            all_bytes(alone("", other_sci0_song).music));
  // Names pad the number to three digits, and a longer number such as 1000 stays whole.
  EXPECT_EQ(entries[2].name, "sound 1000");
  EXPECT_EQ(entries[2].source, "1000.snd");
}

TEST(ReadGameSounds, ReportsADamagedSoundAndReadsTheOthers) {
  const std::string script = "game sci0\nsound 1\n" + sci0_song +
                             "sound 2\nsound-header 00\nsound-events 00 91\n" +
                             "sound 3\n" + sci0_song;
  auto folder = compiled_folder(script);
  // Sound 3 is last in its volume: cut it short.
  const std::size_t size = folder["RESOURCE.001"].size();
  // The first compile serves to learn the volume's size. The second cuts the last 3 bytes, which
  // belong to sound 3, so sounds 1 and 2 stay complete.
  folder = compiled_folder(script + "truncate RESOURCE.001 " +
                           std::to_string(size - 3) + "\n");
  const auto entries = sounds_of(std::move(folder));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].what, song_entry::outcome::music);
  EXPECT_EQ(entries[1].what, song_entry::outcome::damaged);
  // Sound 2 unpacks well, but its events are a delay and a status byte with nothing after them.
  // Sound 3 is still read after this failure.
  EXPECT_EQ(entries[1].reason, "the events end without an end marker (FC)");
  EXPECT_EQ(entries[2].what, song_entry::outcome::damaged);
  EXPECT_EQ(entries[2].reason, "its data run past the end of RESOURCE.001");
  EXPECT_EQ(entries[2].name, "sound 003");
}

TEST(ReadGameSounds, NeedsAMapOrALooseSoundFile) {
  // The bytes would pass for a sound file, but the name is not a sound's, so nothing is found.
  EXPECT_TRUE(
      sounds_of({{"README.TXT", {0x84, 0x00, 0x00, 0xFC}}}, false).empty());
  const auto loose = sounds_of(
      compiled_folder("game sci0\nsound 7 file=sound.007 only\n" + sci0_song));
  ASSERT_EQ(loose.size(), 1u);
  EXPECT_EQ(loose[0].name, "sound 007");
}

TEST(ReadGameSounds, ReadsAHundredFillerSongs) {
  auto folder = compiled_folder("game sci0\nfiller 3\nsounds 120\n");
  // A few KB each, packed.
  EXPECT_GT(folder["RESOURCE.001"].size(), 120u * 1000);
  // The size has to be read before this line, which moves the folder away.
  const auto entries = sounds_of(std::move(folder));
  ASSERT_EQ(entries.size(), 120u);
  for (const song_entry& entry : entries) {
    ASSERT_EQ(entry.what, song_entry::outcome::music) << entry.reason;
    EXPECT_GT(entry.music.events.size(), 500u);
  }
  EXPECT_EQ(entries.back().name, "sound 120");
}

TEST(ReadGameSounds, ReadsFillerSongsOfEachLayout) {
  const std::pair<std::string, std::string> games[] = {
      {"game sci0\nsounds 3 layout=sci0-early\n", "(LZW)"},
      {"game sci11\nsounds 3\n", "(DCL)"},
      {"game sci2\nsounds 3 first=200\n", "(STACpack)"},
  };
  for (const auto& [script, method] : games) {
    const auto entries = sounds_of(compiled_folder(script));
    ASSERT_EQ(entries.size(), 3u) << script;
    for (const song_entry& entry : entries) {
      EXPECT_EQ(entry.what, song_entry::outcome::music)
          << script << entry.reason;
      // The volume's name differs from game to game, so just the method at the end is compared.
      EXPECT_TRUE(entry.source.ends_with(method)) << entry.source;
      EXPECT_GT(entry.music.events.size(), 500u) << script;
    }
  }
}

}  // namespace
}  // namespace velqora
