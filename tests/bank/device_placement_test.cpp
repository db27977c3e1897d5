// Beyond the raw dump, names follow the device: every carrier places its
// messages to timbre and patch memory by address, the last write to a slot
// winning, and the set-up it writes reads back with the same listing. A raw
// dump keeps its file-order reading.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/read_bank.h"
#include "carriers/input_carrier.h"
#include "compiled_script.h"
#include "dump/bank_title.h"
#include "dump_builder.h"
#include "memory_files.h"
#include "recording_channels.h"
#include "writers/listing.h"
#include "writers/setup_syx.h"

namespace velqora {
namespace {

using bytes = std::vector<std::uint8_t>;

// The set-up of every case, as the device gets it: patch banks out of
// address order (patches 32-63, then 0-31, then 64-95), the timbres out of
// slot order, slot 2 written twice, and a rhythm key. Read in file order, as
// a raw dump is, program 0 would play "Warm Bell"; the device plays
// "Soft Pad" there.
constexpr std::string_view messages = R"(20 00 00 "Tavern set-up"/20
08 02 00 timbre:Warm_Bell
08 00 00 timbre:Cus26
08 04 00 timbre:Old_Pad
08 04 00 timbre:Soft_Pad
05 02 00 patch:2:0:24*32
05 00 00 patch:2:2:24*32
05 04 00 patch:2:1:24*32
03 01 10 01 64 07 01
)";

// The memory the messages leave, sent in address order once each: what the
// device holds, read as a raw dump of the bulk-dump shape.
constexpr const char* device_state =
    "dt1 20 00 00 \"Tavern set-up\"/20\n"
    "dt1 08 00 00 timbre:Cus26\n"
    "dt1 08 02 00 timbre:Warm_Bell\n"
    "dt1 08 04 00 timbre:Soft_Pad\n"
    "dt1 05 00 00 patch:2:2:24*32\n"
    "dt1 05 02 00 patch:2:0:24*32\n"
    "dt1 05 04 00 patch:2:1:24*32\n"
    "dt1 03 01 10 01 64 07 01\n";

// The messages, each line led by `lead`.
std::string lines(const std::string& lead) {
  std::string script;
  for (std::size_t at = 0; at < messages.size();) {
    const std::size_t end = messages.find('\n', at);
    script += lead + std::string(messages.substr(at, end + 1 - at));
    at = end + 1;
  }
  return script;
}

// A patch's name without the spaces that pad it to ten characters.
std::string name_of(const named_patch& patch) {
  std::string name(patch.text());
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

struct carrier_case {
  const char* what;
  std::string script;
  bool folder;  // a folder script
};

std::vector<carrier_case> carrier_cases() {
  return {
      {"a Standard MIDI File",
       "smf 0 96\ntrack\n" + lines("sysex-dt1 1 ") + "end-of-track 0\n", false},
      {"a RIFF MIDI file",
       "rmi 0 96\ntrack\n" + lines("sysex-dt1 1 ") + "end-of-track 0\n", false},
      {"an XMIDI file of SysEx events",
       "xmi bare\nsong\n" + lines("sysex-dt1 1 ") + "end-of-track 0\n", false},
      {"a Cakewalk work file",
       "wrk\nsysex-bank 44 1 Tavern autosend\n" + lines("dt1 "), false},
      {"a PAK archive's member",
       "pak\nmember SETUP.XMI\nxmi bare\nsong\n" + lines("sysex-dt1 1 ") +
           "end-of-track 0\n",
       false},
      {"a game's folder",
       "folder\nfile SOUND/SETUP.MID\nsmf 0 96\ntrack\n" +
           lines("sysex-dt1 1 ") + "end-of-track 0\n",
       true},
  };
}

struct reading {
  bank names;
  std::string notes;
};

std::optional<reading> read_file_bytes(const bytes& file) {
  testing::recording_channels out;
  std::vector<std::uint8_t> member;
  const auto input = is_pak_archive(file)
                         ? recognise_pak_archive(file, out, member)
                         : recognise_input(file, out);
  EXPECT_TRUE(input) << out.console;
  if (!input) return std::nullopt;
  std::string title =
      derive_bank_title(input->title_bytes(), "setup", input->bank_name, out);
  bank names = read_bank(*input, std::move(title), out);
  return reading{std::move(names), out.diagnostics};
}

std::optional<reading> read_case(const carrier_case& c) {
  if (!c.folder) return read_file_bytes(testing::compiled(c.script));
  std::string error;
  const auto files = dump_builder::compile_game_script(c.script, error);
  EXPECT_TRUE(files) << error;
  if (!files) return std::nullopt;
  testing::memory_files folder(
      std::map<std::string, bytes>(files->begin(), files->end()));
  testing::recording_channels out;
  std::vector<std::uint8_t> storage;
  const auto input = recognise_folder(folder, out, storage);
  EXPECT_TRUE(input) << out.console;
  if (!input) return std::nullopt;
  std::string title =
      derive_folder_title(input->title_bytes(), "GAME", input->bank_name, out);
  bank names = read_bank(*input, std::move(title), out);
  return reading{std::move(names), out.diagnostics};
}

TEST(DevicePlacement, EveryCarrierButTheRawDumpNamesWhatTheDevicePlays) {
  const auto device = read_file_bytes(testing::compiled(device_state));
  ASSERT_TRUE(device);
  ASSERT_EQ(device->notes, "");
  EXPECT_EQ(name_of(device->names.patches[0]), "Soft Pad");
  EXPECT_EQ(name_of(device->names.patches[32]), "Cus26");
  EXPECT_EQ(name_of(device->names.patches[64]), "Warm Bell");
  const std::string expected = bank_listing(device->names);

  for (const carrier_case& c : carrier_cases()) {
    SCOPED_TRACE(c.what);
    const auto read = read_case(c);
    ASSERT_TRUE(read);
    EXPECT_EQ(bank_listing(read->names), expected);
    // The usual notes, counting every message of each memory.
    EXPECT_NE(read->notes.find(
                  "note: 4 timbre-memory messages were placed by address"),
              std::string::npos)
        << read->notes;
    EXPECT_NE(read->notes.find(
                  "note: 3 patch-memory messages were placed by address"),
              std::string::npos)
        << read->notes;

    // The set-up, read back as the raw dump it is, lists the same.
    const std::string syx = write_setup_syx(read->names);
    const auto back = read_file_bytes(bytes(syx.begin(), syx.end()));
    ASSERT_TRUE(back);
    EXPECT_EQ(bank_listing(back->names), expected);
  }
}

TEST(DevicePlacement, TheRawDumpKeepsItsFileOrderReading) {
  const auto raw = read_file_bytes(testing::compiled(lines("dt1 ")));
  ASSERT_TRUE(raw);
  // The k-th timbre message fills slot k, each patch message the next 32
  // patches.
  EXPECT_EQ(name_of(raw->names.patches[0]), "Warm Bell");
  EXPECT_EQ(name_of(raw->names.patches[32]), "Old Pad");
  EXPECT_EQ(name_of(raw->names.patches[64]), "Cus26");
  EXPECT_EQ(raw->notes, "");
}

TEST(DevicePlacement, NoNoteWhereTheFileOrderPlacesEveryMessage) {
  // A carrier whose messages stand where a raw dump's reading would put
  // them: the same names either way, and nothing to say.
  const auto song =
      read_file_bytes(testing::compiled("smf 0 96\ntrack\n"
                                        "sysex-dt1 0 08 00 00 timbre:First\n"
                                        "sysex-dt1 0 08 02 00 timbre:Second\n"
                                        "sysex-dt1 0 05 00 00 patch:2:1:24*32\n"
                                        "sysex-dt1 0 05 02 00 patch:2:0:24*32\n"
                                        "end-of-track 0\n"));
  ASSERT_TRUE(song);
  EXPECT_EQ(song->notes, "");
  EXPECT_EQ(name_of(song->names.patches[0]), "Second");
  EXPECT_EQ(name_of(song->names.patches[32]), "First");
  EXPECT_TRUE(song->names.timbres_placed_by_address);
  EXPECT_TRUE(song->names.patches_placed_by_address);
}

}  // namespace
}  // namespace velqora
