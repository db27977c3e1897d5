// Every format of the table, read back with real parsers: the same names as
// the MIDI Name Document, and a file that parses whatever the bank holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bank/read_bank.h"
#include "carriers/input_carrier.h"
#include "compiled_script.h"
#include "dump/bank_title.h"
#include "dump/recording_channels.h"
#include "names_file_reading.h"
#include "read_file.h"
#include "sample_bank.h"
#include "writers/formats.h"
#include "writers/ins.h"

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

// The names of a --drums instrument definition's patch list, by program.
std::map<int, std::string> drums_ins_programs(const std::string& ins) {
  std::map<int, std::string> programs;
  std::size_t at = ins.find(".Patch Names");
  const std::size_t end = ins.find(".Note Names");
  while ((at = ins.find("\r\n", at)) != std::string::npos && at < end) {
    at += 2;
    const std::size_t equals = ins.find('=', at);
    const std::size_t line_end = ins.find("\r\n", at);
    if (equals > line_end || ins[at] < '0' || ins[at] > '9') continue;
    programs[std::stoi(ins.substr(at, equals - at))] =
        ins.substr(equals + 1, line_end - equals - 1);
  }
  return programs;
}

// Every format names what the device plays: rhythm-group patches by their
// rhythm timbre, values past their range as the device takes them, and
// all-zero entries (Sierra's unused ones) as A1.
TEST(EveryFormat, NamesWhatTheDevicePlays) {
  struct device_case {
    const char* script;
    const char* file_name;
    std::vector<std::pair<int, std::string>> played;
  };
  const device_case cases[] = {
      {"tests/golden/dumps/device_reading.dump",
       "grid.syx",
       {{0, "Soft Pad"},
        {1, "Acou BD"},
        {2, "Rim Shot"},
        {3, "OpenHiHat2"},
        {4, "Laughing"},
        {5, "(no sound)"},
        {6, "(no sound)"},
        {7, "Sitar"},
        {8, "AcouPiano1"},
        {31, "AcouPiano1"},
        {32, "Cus26"}}},
      {"tests/golden/dumps/sierra_zeroed_entries.dump",
       "PATCH.001",
       {{0, "Lute"},
        {2, "Rim Shot"},
        {3, "AcouPiano1"},
        {47, "AcouPiano1"},
        {48, "Lute"},
        {95, "AcouPiano1"},
        {96, "Brs Sect 2"}}},
  };
  for (const device_case& c : cases) {
    const bank names = bank_of(c.script, c.file_name);
    for (const holds& h : held) {
      if (!h.programs) continue;
      const auto reading = testing::read_names_file(
          h.format, format_named(h.format)->write(names));
      ASSERT_TRUE(reading.has_value()) << c.script << " " << h.format;
      for (const auto& [program, name] : c.played) {
        EXPECT_EQ(reading->programs.at(program), name)
            << c.script << " " << h.format << " " << program;
      }
    }
    const auto drums = drums_ins_programs(write_drum_definition(names));
    for (const auto& [program, name] : c.played) {
      std::string shown = drums.at(program);
      shown.erase(shown.find_last_not_of(' ') + 1);
      EXPECT_EQ(shown, name) << c.script << " --drums " << program;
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
