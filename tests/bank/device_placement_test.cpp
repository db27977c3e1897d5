// Names follow the device: every carrier places its messages to timbre and
// patch memory by address, the last write to a slot winning, names each
// patch by the timbre the device plays, and the set-up it writes reads back
// with the same listing. A raw dump keeps its file-order, classic reading
// for its plain instrument definition alone.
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
// a raw dump's classic reading does, program 0 would play "Warm Bell"; the
// device plays "Soft Pad" there. Programs 1 to 7 play rhythm timbres and
// out-of-range values, and 8 to 31 are all-zero entries.
constexpr std::string_view messages = R"(20 00 00 "Tavern set-up"/20
08 02 00 timbre:Warm_Bell
08 00 00 timbre:Cus26
08 04 00 timbre:Old_Pad
08 04 00 timbre:Soft_Pad
05 02 00 patch:2:0:24*32
05 00 00 patch:2:2:24 patch:3:0:24 patch:3:10:24 patch:3:29:24 patch:3:30:24 patch:3:63:24 patch:9:70:24 patch:0:70:0 00*192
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
    "dt1 05 00 00 patch:2:2:24 patch:3:0:24 patch:3:10:24 patch:3:29:24 "
    "patch:3:30:24 patch:3:63:24 patch:9:70:24 patch:0:70:0 00*192\n"
    "dt1 05 02 00 patch:2:0:24*32\n"
    "dt1 05 04 00 patch:2:1:24*32\n"
    "dt1 03 01 10 01 64 07 01\n";

// The same through a Miles driver's controllers, as XMIDI songs write it,
// each write as the driver sends it: 32 bytes a data set, and the last one
// with the final data byte, whose address moves on with the 7-bit carry
// across 128-byte lines (a whole timbre, patch memory in 256-byte writes).
constexpr const char* miles_writes =
    "xmi bare\nsong\n"
    "sysex-dt1 1 20 00 00 \"Tavern set-up\"/20\n"
    "miles-dt1 0 1 08 02 00 timbre:Warm_Bell\n"
    "miles-dt1 0 2 08 00 00 \"Cus26\"/10\n"
    "miles-dt1 0 3 08 04 00 \"Old Pad\"/10\n"
    "miles-dt1 0 1 08 04 00 timbre:Soft_Pad\n"
    "miles-dt1 0 2 05 02 00 patch:2:0:24*32\n"
    "miles-dt1 0 1 05 00 00 patch:2:2:24 patch:3:0:24 patch:3:10:24 "
    "patch:3:29:24 patch:3:30:24 patch:3:63:24 patch:9:70:24 patch:0:70:0 "
    "00*64\n"
    "miles-dt1 0 2 05 01 00 00*128\n"
    "miles-dt1 0 3 05 04 00 patch:2:1:24*32\n"
    "miles-dt1 0 2 03 01 10 01 64 07 01\n"
    "end-of-track 0\n";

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
  // Data sets to patch and timbre memory: a Miles driver sends 32 bytes a
  // data set.
  int patch_messages = 3;
  int timbre_messages = 4;
};

std::vector<carrier_case> carrier_cases() {
  return {
      {"a Standard MIDI File",
       "smf 0 96\ntrack\n" + lines("sysex-dt1 1 ") + "end-of-track 0\n", false},
      {"a RIFF MIDI file",
       "rmi 0 96\ntrack\n" + lines("sysex-dt1 1 ") + "end-of-track 0\n", false},
      {"an XMIDI file of SysEx events",
       "xmi bare\nsong\n" + lines("sysex-dt1 1 ") + "end-of-track 0\n", false},
      {"an XMIDI file of Miles controller writes", miles_writes, false, 24, 18},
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
  // What the device plays on each kind of entry.
  const std::pair<std::size_t, std::string_view> played[] = {
      {0, "Soft Pad"},    {1, "Acou BD"},  {2, "Rim Shot"},
      {3, "OpenHiHat2"},  {4, "Laughing"}, {5, "(no sound)"},
      {6, "(no sound)"},  {7, "Sitar"},    {8, "AcouPiano1"},
      {31, "AcouPiano1"}, {32, "Cus26"},   {64, "Warm Bell"},
      {96, "Brs Sect 2"},
  };
  for (const auto& [program, name] : played) {
    EXPECT_EQ(name_of(device->names.patches[program]), name) << program;
  }
  const std::string expected = bank_listing(device->names);

  for (const carrier_case& c : carrier_cases()) {
    SCOPED_TRACE(c.what);
    const auto read = read_case(c);
    ASSERT_TRUE(read);
    EXPECT_EQ(bank_listing(read->names), expected);
    // The usual notes, counting every message of each memory.
    EXPECT_NE(read->notes.find("note: " + std::to_string(c.timbre_messages) +
                               " timbre-memory messages were placed by "
                               "address"),
              std::string::npos)
        << read->notes;
    EXPECT_NE(read->notes.find("note: " + std::to_string(c.patch_messages) +
                               " patch-memory messages were placed by address"),
              std::string::npos)
        << read->notes;

    // The set-up, read back as the raw dump it is, lists the same.
    const std::string syx = write_setup_syx(read->names);
    const auto back = read_file_bytes(bytes(syx.begin(), syx.end()));
    ASSERT_TRUE(back);
    EXPECT_EQ(bank_listing(back->names), expected);
  }
}

TEST(DevicePlacement, TheRawDumpKeepsItsClassicReadingForThePlainIns) {
  // The raw dump given as the input file, read by the classic rule.
  // (A braced list is evaluated in order: the notes are those of the read.)
  const bytes file = testing::compiled(lines("dt1 "));
  testing::recording_channels out;
  std::string title = derive_bank_title(file, "setup", out);
  const reading raw{
      read_bank(file, std::move(title), out, reading_rule::classic),
      out.diagnostics};
  // Its names follow the device, as every carrier's do.
  const auto device = read_file_bytes(testing::compiled(device_state));
  ASSERT_TRUE(device);
  EXPECT_EQ(bank_listing(raw.names), bank_listing(device->names));
  // Beside them, the classic reading: the k-th timbre message fills slot k,
  // each patch message the next 32 patches, and entries that name no
  // timbre of the tables keep the slot's power-on name.
  ASSERT_TRUE(raw.names.classic_patches);
  const patch_list& classic = *raw.names.classic_patches;
  EXPECT_EQ(name_of(classic[0]), "Warm Bell");
  EXPECT_EQ(name_of(classic[32]), "Old Pad");
  EXPECT_EQ(name_of(classic[33]), "Harmo Pan");  // group 3, number 0
  EXPECT_EQ(name_of(classic[39]), "Funny Vox");  // group A 70, key shift 0
  EXPECT_EQ(name_of(classic[40]), "Echo Bell");  // all zero
  EXPECT_EQ(name_of(classic[64]), "Cus26");
  EXPECT_EQ(raw.notes, "");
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
