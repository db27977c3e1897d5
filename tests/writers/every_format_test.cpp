// Every format of the table, read back with real parsers: the same names as
// the MIDI Name Document, and a file that parses whatever the bank holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bank/read_bank.h"
#include "carriers/input_carrier.h"
#include "compiled_script.h"
#include "dump/bank_title.h"
#include "dump/recording_channels.h"
#include "names_file_reading.h"
#include "read_file.h"
#include "sample_bank.h"
#include "writers/formats.h"

namespace velqora {
namespace {

namespace fs = std::filesystem;

// What each format holds besides the instrument definition, which has its
// own tests: the programs, the rhythm keys, or both.
struct holds {
  std::string_view format;
  bool programs;
  bool keys;
};
constexpr holds held[] = {
    {"midnam", true, true},     {"reabank", true, false},
    {"cubase", true, false},    {"cubase-drums", false, true},
    {"pitchlist", false, true}, {"reaper-notes", false, true},
    {"domino", true, true},     {"muse", true, true},
    {"rosegarden", true, true}, {"json", true, true},
};

// The set-up files hold no names; their own tests read them back.
TEST(EveryFormat, IsReadBackHere) {
  for (const names_format& format : names_formats()) {
    if (format.name == "ins" || format.writes_setup) continue;
    bool found = false;
    for (const holds& h : held) found = found || h.format == format.name;
    EXPECT_TRUE(found) << format.name << " has no reading in these tests";
  }
}

bank bank_of(const std::string& dump_script, std::string_view file_name) {
  const std::string script =
      testing::read_file(fs::path(VELQORA_SOURCE_DIR) / dump_script);
  const auto file = testing::compiled(script);
  recording_channels out;
  const auto input = recognise_input(file, out);
  EXPECT_TRUE(input.has_value()) << dump_script;
  if (!input) return {};
  std::string title =
      derive_bank_title(input->title_bytes(), file_name, input->bank_name, out);
  return read_bank(*input, std::move(title), out);
}

TEST(EveryFormat, HoldsTheNamesOfTheMidnam) {
  const std::pair<const char*, const char*> inputs[] = {
      {"examples/demo.dump", "demo.syx"},
      {"tests/golden/dumps/song_two_tracks.dump", "song.mid"},
      {"tests/golden/dumps/sierra_all_parts.dump", "PATCH.001"},
  };
  for (const auto& [script, file_name] : inputs) {
    const bank names = bank_of(script, file_name);
    const auto midnam = testing::read_names_file(
        "midnam", format_named("midnam")->write(names));
    ASSERT_TRUE(midnam.has_value()) << script;
    ASSERT_EQ(midnam->programs.size(), 128u) << script;
    ASSERT_FALSE(midnam->keys.empty()) << script;
    for (const holds& h : held) {
      const auto reading = testing::read_names_file(
          h.format, format_named(h.format)->write(names));
      ASSERT_TRUE(reading.has_value()) << script << " " << h.format;
      if (h.programs) {
        EXPECT_EQ(reading->programs, midnam->programs)
            << script << " " << h.format;
      } else {
        EXPECT_TRUE(reading->programs.empty()) << h.format;
      }
      if (h.keys) {
        EXPECT_EQ(reading->keys, midnam->keys) << script << " " << h.format;
      } else {
        EXPECT_TRUE(reading->keys.empty()) << h.format;
      }
    }
  }
}

// Titles and names that break naive writers: XML's special characters,
// control bytes, bytes that are not UTF-8 (a file name in a Windows code
// page), UTF-8 beyond ASCII (U+FFFE, which XML forbids, among it), and
// nothing at all.
TEST(EveryFormat, ParsesWhateverTheBankHolds) {
  const char* const texts[] = {
      "",
      "a&b<c>d\"e'f",
      "\x01\x02\x1F\x7F tab\there",
      "Caf\xE9 \x80\x9D\xFF",
      "Caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x8E\xB9 \xEF\xBF\xBE",
      "   ",
      "]]> <!-- &amp;",
  };
  for (const char* text : texts) {
    bank names = testing::power_on_bank(text);
    testing::set_memory_patch(names, 0, 0, text);
    testing::set_memory_patch(names, 1, 1, "");
    names.rhythm_keys[11]->name = timbre_name::from_text(text);
    for (const names_format& format : names_formats()) {
      if (format.name == "ins" || format.writes_setup) continue;
      const std::string file = format.write(names);
      const auto reading = testing::read_names_file(format.name, file);
      ASSERT_TRUE(reading.has_value()) << format.name << " [" << text << "]\n"
                                       << file;
      const holds* h = nullptr;
      for (const holds& each : held) {
        if (each.format == format.name) h = &each;
      }
      ASSERT_NE(h, nullptr);
      if (h->programs) {
        EXPECT_EQ(reading->programs.size(), 128u) << format.name;
        EXPECT_EQ(reading->programs.at(1), "(M2 empty)") << format.name;
      }
    }
    // Domino reads Shift_JIS and Cubase plain ASCII: every byte is ASCII,
    // which both take as it is.
    for (const std::string_view name : {"domino", "cubase"}) {
      for (const char c : format_named(name)->write(names)) {
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << name << " " << text;
      }
    }
  }
}

// Names beyond ASCII reach the XML readers as they were, Domino's through
// character references.
TEST(EveryFormat, KeepsNamesBeyondAscii) {
  bank names = testing::power_on_bank("Caf\xE9");  // Windows-1252
  testing::set_memory_patch(names, 0, 0, "\xE6\x97\xA5\xE6\x9C\xAC");
  for (const std::string_view format :
       {"midnam", "domino", "muse", "rosegarden", "json", "reabank"}) {
    const auto reading =
        testing::read_names_file(format, format_named(format)->write(names));
    ASSERT_TRUE(reading.has_value()) << format;
    EXPECT_EQ(reading->programs.at(0), "\xE6\x97\xA5\xE6\x9C\xAC") << format;
  }
  const auto cubase =
      testing::read_names_file("cubase", format_named("cubase")->write(names));
  ASSERT_TRUE(cubase.has_value());
  EXPECT_EQ(cubase->programs.at(0), "??");
}

}  // namespace
}  // namespace velqora
