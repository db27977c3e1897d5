/*
 * Builds banks in memory, writes them as JSON and parses the result back with nlohmann::json. The
 * checks compare values, so they hold whatever the spacing or key order of the text. json::parse
 * throws on malformed output, which fails the test without an explicit check. Each test starts
 * from testing::power_on_bank and changes just the patches, keys, channels or songs it is about.
 */
#include "writers/json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "sample_bank.h"

namespace velqora {
namespace {

using nlohmann::json;

TEST(WriteBankJson, TheTitleThePatchesTheKeysAndTheChannels) {
  bank names = testing::power_on_bank("My Title  ");
  // Slots count from 0 here and from 1 in the output: slot 11 comes out as number 12, label M12.
  testing::set_memory_patch(names, 0, 11, "Lead 1  ");
  testing::set_memory_patch(names, 1, 63, "");
  names.channels.parts[7] = 16;  // part 8 listens on none
  const json bank_json = json::parse(write_bank_json(names));

  EXPECT_EQ(bank_json["format"], "velqora-bank");
  EXPECT_EQ(bank_json["version"], 1);
  // The hex keeps all ten title bytes, the two closing blanks (20 20) included, while the text
  // drops them.
  EXPECT_EQ(bank_json["title"]["hex"], "4d79205469746c652020");
  EXPECT_EQ(bank_json["title"]["text"], "My Title");

  ASSERT_EQ(bank_json["patches"].size(), 128u);
  EXPECT_EQ(bank_json["patches"][0],
            json::parse(R"({"program": 0, "name": "Lead 1  ",
                "readable": "Lead 1", "source": {"kind": "memory",
                "number": 12, "label": "M12"}})"));
  EXPECT_EQ(bank_json["patches"][1]["name"], "");
  // An empty name stays empty in "name"; "readable" puts the label of the patch's source in its
  // place.
  EXPECT_EQ(bank_json["patches"][1]["readable"], "(M64 empty)");
  EXPECT_EQ(
      bank_json["patches"][127]["source"],
      json::parse(R"({"kind": "group_b", "number": 64, "label": "B64"})"));

  ASSERT_EQ(bank_json["rhythm_keys"].size(), 34u);
  EXPECT_EQ(bank_json["rhythm_keys"][0],
            json::parse(R"({"key": 35, "name": "Acou BD", "readable":
                "Acou BD", "source": {"kind": "rhythm", "number": 1,
                "label": "R1"}})"));

  EXPECT_EQ(bank_json["channels"],
            json::parse(R"({"parts": [2, 3, 4, 5, 6, 7, 8, null],
                "rhythm": 10})"));
}

TEST(WriteBankJson, TheSongsOnePerObjectAndAnEmptyArrayWithoutThem) {
  bank names = testing::power_on_bank("Game");
  // Without songs the member is an empty array, not null or absent, so a reader can loop over it
  // unconditionally.
  EXPECT_EQ(json::parse(write_bank_json(names))["songs"], json::array());

  listed_song music;
  music.file = "KYRA1A 02.mid";
  music.source = "KYRA1A.XMI, song 2";
  music.length_ms = 7'250;
  music.channels = {2, 10};
  music.programs = {17, 1};
  names.songs.push_back(music);
  listed_song damaged;
  damaged.file = "sound 003.mid";
  damaged.source = "sound 3 in RESOURCE.001 (LZW)";
  damaged.what = song_entry::outcome::damaged;
  damaged.reason = "its events run past the end";
  names.songs.push_back(damaged);
  // A copy of the damaged song with its reason cleared: the "reason" member must then be left out,
  // not written empty.
  listed_song silent = damaged;
  silent.what = song_entry::outcome::no_music;
  silent.reason.clear();
  names.songs.push_back(silent);
  // Still music by outcome, yet not written because its name is taken; "written" can't be derived
  // from "outcome" alone.
  listed_song taken = music;
  taken.name_taken = true;
  names.songs.push_back(taken);

  const json songs = json::parse(write_bank_json(names))["songs"];
  // Stops the test here on a wrong count, before the indexing below could run past the end.
  ASSERT_EQ(songs.size(), 4u);
  EXPECT_EQ(songs[0], json::parse(R"({"file": "KYRA1A 02.mid",
      "source": "KYRA1A.XMI, song 2", "outcome": "music", "written": true,
      "length_ms": 7250, "length": "0:07", "channels": [2, 10],
      "programs": [17, 1]})"));
  EXPECT_EQ(songs[1]["outcome"], "damaged");
  EXPECT_EQ(songs[1]["reason"], "its events run past the end");
  EXPECT_EQ(songs[1]["written"], false);
  EXPECT_EQ(songs[2]["outcome"], "no music");
  EXPECT_FALSE(songs[2].contains("reason"));
  EXPECT_EQ(songs[3]["outcome"], "music");
  EXPECT_EQ(songs[3]["written"], false);
}

TEST(WriteBankJson, TitlesAndNamesAsTextAndBytes) {
  // Title bytes, their hex, and the text as UTF-8: byte E9 becomes C3 A9, and control byte 01
  // shows as a question mark but survives in the hex.
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"", "", ""},
      {"Caf\xe9", "436166e9", "Caf\xc3\xa9"},
      {"a\"b\\c\x01", "6122625c6301", "a\"b\\c?"},
  };
  for (const auto& [title, hex, text] : cases) {
    bank names = testing::power_on_bank(title);
    for (auto& key : names.rhythm_keys) key.reset();
    const json bank_json = json::parse(write_bank_json(names));
    EXPECT_EQ(bank_json["title"]["hex"], hex);
    EXPECT_EQ(bank_json["title"]["text"], text);
    EXPECT_TRUE(bank_json["rhythm_keys"].empty());
  }
  bank names = testing::power_on_bank("x");
  // Unlike the title's text, a patch's "name" keeps control characters, which JSON allows only as
  // escapes.
  testing::set_memory_patch(names, 0, 0, "a\x01\x1f");
  EXPECT_EQ(json::parse(write_bank_json(names))["patches"][0]["name"],
            "a\x01\x1f");
}

}  // namespace
}  // namespace velqora
