/*
 * Parses what write_bank_json gives and compares values, so spacing and member order do not
 * matter, while malformed JSON throws and fails the test. One test goes through the sections of an
 * altered bank; the other tries titles and a name with bytes that need escaping or converting. The
 * title's hex and a patch's name keep trailing spaces, which the text and readable forms drop.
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
  testing::set_memory_patch(names, 0, 11, "Lead 1  ");
  testing::set_memory_patch(names, 1, 63, "");
  names.channels.parts[7] = 16;  // part 8 listens on none
  const json bank_json = json::parse(write_bank_json(names));

  EXPECT_EQ(bank_json["format"], "velqora-bank");
  EXPECT_EQ(bank_json["version"], 1);
  EXPECT_EQ(bank_json["title"]["hex"], "4d79205469746c652020");
  EXPECT_EQ(bank_json["title"]["text"], "My Title");

  ASSERT_EQ(bank_json["patches"].size(), 128u);
  EXPECT_EQ(bank_json["patches"][0],
            json::parse(R"({"program": 0, "name": "Lead 1  ",
                "readable": "Lead 1", "source": {"kind": "memory",
                "number": 12, "label": "M12"}})"));
  EXPECT_EQ(bank_json["patches"][1]["name"], "");
  EXPECT_EQ(bank_json["patches"][1]["readable"], "(M64 empty)");
  EXPECT_EQ(
      bank_json["patches"][127]["source"],
      json::parse(R"({"kind": "group_b", "number": 64, "label": "B64"})"));

  // Keys without a name are left out, so the first element is key 35 although the bank's array
  // starts at key 24.
  ASSERT_EQ(bank_json["rhythm_keys"].size(), 34u);
  EXPECT_EQ(bank_json["rhythm_keys"][0],
            json::parse(R"({"key": 35, "name": "Acou BD", "readable":
                "Acou BD", "source": {"kind": "rhythm", "number": 1,
                "label": "R1"}})"));

  // Channels count from 0 in the bank and from 1 here; the 16 set for part 8 comes out as null.
  EXPECT_EQ(bank_json["channels"],
            json::parse(R"({"parts": [2, 3, 4, 5, 6, 7, 8, null],
                "rhythm": 10})"));
}

TEST(WriteBankJson, TitlesAndNamesAsTextAndBytes) {
  // A lone E9 is not valid UTF-8, so it is taken as Windows-1252 and becomes C3 A9 in the text.
  // The control byte 01 turns into a question mark there, while the hex keeps it.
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
  testing::set_memory_patch(names, 0, 0, "a\x01\x1f");
  // Unlike the title's text, a patch's name gives its control bytes back unchanged once parsed.
  EXPECT_EQ(json::parse(write_bank_json(names))["patches"][0]["name"],
            "a\x01\x1f");
}

}  // namespace
}  // namespace velqora
