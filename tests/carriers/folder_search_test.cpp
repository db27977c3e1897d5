/*
 * Checks how a folder, or a single PAK archive, is searched for the one file that holds an MT-32
 * set-up. Text scripts are compiled into in-memory files, the search runs over them, and the tests
 * compare the console text, the diagnostics and whether an input came back. Further tests bound
 * the bytes read from the files and compare the listing reached through the folder with that of
 * the file alone. The caller supplies a byte vector to the search and keeps it in scope while the
 * result is used.
 */
#include "carriers/folder_search.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "bank/read_bank.h"
#include "carriers/input_carrier.h"
#include "compiled_script.h"
#include "dump/bank_title.h"
#include "dump_builder.h"
#include "memory_files.h"
#include "recording_channels.h"
#include "writers/listing.h"

namespace velqora {
namespace {

using bytes = std::vector<std::uint8_t>;

// A script that does not compile is recorded as a failed expectation, not an abort: the function
// then returns an empty folder and the test runs on. The std::map holds the files in name order,
// whatever their order in the script.
testing::memory_files folder_of(const std::string& script) {
  std::string error;
  auto files = dump_builder::compile_game_script(script, error);
  EXPECT_TRUE(files.has_value()) << error << "\n" << script;
  std::map<std::string, bytes> named;
  if (files) {
    for (auto& [name, content] : *files) named[name] = std::move(content);
  }
  return testing::memory_files(std::move(named));
}

// A set-up of a few data sets, as the lines of a song's events.
const std::string setup_events =
    "sysex-dt1 0 20 00 00 \"Folder set-up\"/20\n"
    "sysex-dt1 0 08 00 00 timbre:Deep_Bell\n"
    "sysex-dt1 0 05 00 00 patch:2:0:24*4\n"
    "end-of-track 0\n";

// Has a TIMB chunk and a note but no SysEx event, so the search must not take it for a set-up; it
// is counted in the refusal's last sentence instead.
const std::string timbre_song =
    "xmi xdir\nsong\ntimb 01 00 03 00\nnote 0 60 90 3C 64\nend-of-track 10\n";

// Whether an input is expected has no field of its own: the test reads it from the start of the
// said text.
struct shape_case {
  const char* why;
  std::string script;
  std::string said;  // on the console, up to "Aborting..." for a refusal
  // Empty means that no diagnostics may appear, since the test compares the text exactly.
  std::string warned = "";
};

TEST(RecogniseFolder, FindsTheOneFileThatCarriesASetUp) {
  // The counts follow from the scripts: setup_events has three sysex-dt1 lines, hence 3 data sets,
  // and the dump with one dt1 line is reported in the singular. With two candidates, AUDIO.PAK is
  // expected before INTRO.XMI although the script names it second.
  const shape_case cases[] = {
      {"a loose XMIDI song among songs that point at timbres",
       "folder\nfile INTRO.XMI\nxmi xdir\nsong\n" + setup_events +
           "file KYRA1A.XMI\n" + timbre_song + "file DATA.BIN\nraw 00*600\n",
       "Game folder: INTRO.XMI, XMIDI file with 3 MT-32 data sets found!\n"},
      {"a dump two sub-folders down; one three down is not looked at",
       "folder\nfile A/B/SETUP.SYX\ndt1 08 00 00 timbre:Deep_Bell\n"
       "file A/B/C/OTHER.SYX\ndt1 08 00 00 timbre:Other\n",
       "Game folder: A/B/SETUP.SYX, SysEx dump with 1 MT-32 data set found!\n"},
      {"a song in a PAK archive, an archive of graphics beside it",
       "folder\nfile MUSIC.PAK\npak\nmember FX.VOC\nraw 01 02 03\n"
       "member SETUP.MID\nsmf 0 96\ntrack\n" +
           setup_events +
           "file ART.PAK\npak\nmember A.CPS\n"
           "raw 00*40\n",
       "Game folder: MUSIC.PAK: SETUP.MID, Standard MIDI File with 3 MT-32 "
       "data sets found!\n"},
      {"an Amiga archive, big-endian, ended by the first member",
       "folder\nfile AUDIO.PAK\npak big-endian end=first\nmember S.XMI\n"
       "xmi bare\nsong\n" +
           setup_events,
       "Game folder: AUDIO.PAK: S.XMI, XMIDI file with 3 MT-32 data sets "
       "found!\n"},
      {"a Sierra patch file under another name, in a sub-folder",
       "folder\nfile BACKUP/SETUP.BIN\nsierra header\n"
       "timbres timbre:Castle\n",
       "Game folder: BACKUP/SETUP.BIN, Sierra patch resource with 5 MT-32 data "
       "sets found!\n"},
      {"a damaged archive beside the set-up: passed over, with a warning",
       "folder\nfile INTRO.XMI\nxmi bare\nsong\n" + setup_events +
           "file BROKEN.PAK\npak\nmember X.XMI offset=70000\nraw 00\n",
       "Game folder: INTRO.XMI, XMIDI file with 3 MT-32 data sets found!\n",
       "warning: BROKEN.PAK is no readable PAK archive (an offset points past "
       "the end of the file); it was passed over\n"},
      {"two candidates, one in an archive",
       "folder\nfile INTRO.XMI\nxmi bare\nsong\n" + setup_events +
           "file AUDIO.PAK\npak\nmember HOF.XMI\nxmi bare\nsong\n" +
           setup_events,
       "Several MT-32 set-ups found in this folder:\n"
       "  AUDIO.PAK: HOF.XMI (XMIDI file, 3 MT-32 data sets)\n"
       "  INTRO.XMI (XMIDI file, 3 MT-32 data sets)\n"
       "Name the one you mean as the input (a PAK archive for its member).\n"},
      {"songs that only point at timbres",
       "folder\nfile KYRA1A.XMI\n" + timbre_song + "file KYRA1B.XMI\n" +
           timbre_song,
       "No MT-32 set-up found in this folder: no patch.001 or 1.pat, no patch "
       "1 in a resource map, and no MT32.DRV; and no MT-32 data set in its 2 "
       "files (sub-folders two levels deep included).\n"
       "2 XMIDI songs only point at timbres (TIMB chunks): songs hold no "
       "set-up.\n"},
      {"nothing in it", "folder\n",
       "No MT-32 set-up found in this folder: no patch.001 or 1.pat, no patch "
       "1 in a resource map, and no MT32.DRV.\n"},
  };
  for (const shape_case& c : cases) {
    SCOPED_TRACE(c.why);
    auto files = folder_of(c.script);
    testing::recording_channels out;
    bytes storage;
    const auto input = recognise_folder(files, out, storage);
    // A refusal is cut before its closing "Aborting..." line, so the table leaves that line out.
    // Without such a line find gives npos and substr keeps the whole text.
    const std::string said =
        out.console.substr(0, out.console.find("Aborting...\n"));
    EXPECT_EQ(said, c.said);
    // Ties the result to the message: an input for a set-up found, none for a refusal or for
    // several candidates.
    EXPECT_EQ(input.has_value(), said.starts_with("Game folder: "));
    EXPECT_EQ(out.diagnostics, c.warned);
  }
}

// Only the heads of files that carry nothing are read, and of an archive
// its index and its members' heads; the one file read whole is the set-up.
TEST(RecogniseFolder, ReadsHeadsAndTheChosenFileOnly) {
  // Two decoys of 100000 bytes, one loose and one inside the archive, make a full read show up in
  // the byte counts.
  auto files = folder_of(
      "folder\nfile BIG.DAT\nraw 00*100000\nfile MUSIC.PAK\npak\n"
      "member BIG.VOC\nraw 01*100000\nmember SETUP.XMI\nxmi bare\nsong\n" +
      setup_events + "file NOTES.TXT\nraw \"notes\"\n");
  testing::recording_channels out;
  bytes storage;
  ASSERT_TRUE(recognise_folder(files, out, storage)) << out.console;
  EXPECT_LE(files.bytes_read["BIG.DAT"], 512u);
  EXPECT_LE(files.bytes_read["NOTES.TXT"], 512u);
  // Of the 200 KB archive a few KiB: its head, its index, the members'
  // heads, and the set-up's member.
  EXPECT_LT(files.bytes_read["MUSIC.PAK"], 4096u);
}

// A game that keeps its set-up in a loose file: its folder gives the names
// that file gives.
TEST(RecogniseFolder, NamesAsTheFileItFinds) {
  // The extra data set goes before setup_events because that text closes the track with
  // end-of-track.
  const std::string song =
      "xmi xdir\nsong\nsysex-dt1 0 03 01 10 40 64 07 01\n" + setup_events;
  auto files =
      folder_of("folder\nfile INTRO.XMI\n" + song + "file KYRA1A.XMI\n" +
                timbre_song + "file SOUND/FX.DAT\nraw 00*300\n");
  testing::recording_channels out;
  bytes storage;
  const auto from_folder = recognise_folder(files, out, storage);
  ASSERT_TRUE(from_folder);
  const bytes file = testing::compiled(song);
  const auto from_file = recognise_input(file, out);
  ASSERT_TRUE(from_file);
  // Takes either input through the same steps: title, then bank, then listing. The "x" is the same
  // for both, so a difference in the listings has to come from the inputs.
  const auto listing = [&](const carried_input& input) {
    std::string title =
        derive_bank_title(input.title_bytes(), "x", input.bank_name, out);
    return bank_listing(read_bank(input, std::move(title), out));
  };
  EXPECT_EQ(listing(*from_folder), listing(*from_file));
}

// Here the archive's bytes go in directly, and a damaged archive is refused outright, whereas the
// folder search passes it over with a warning.
TEST(RecognisePakArchive, SearchesTheArchiveAsAFolderOfItsMembers) {
  const bytes archive = testing::compiled(
      "pak\nmember FX.VOC\nraw 01 02\nmember HOF_SYX.XMI\nxmi bare\nsong\n" +
      setup_events);
  testing::recording_channels out;
  bytes storage;
  ASSERT_TRUE(is_pak_archive(archive));
  ASSERT_TRUE(recognise_pak_archive(archive, out, storage));
  EXPECT_EQ(out.console,
            "Westwood PAK archive: HOF_SYX.XMI, XMIDI file with 3 MT-32 data "
            "sets found!\n");

  const bytes damaged =
      testing::compiled("pak\nmember A.XMI offset=9999\nraw 00 01\n");
  // A second recorder, because the first already holds the success message and the refusal is
  // compared whole.
  testing::recording_channels refused;
  EXPECT_FALSE(recognise_pak_archive(damaged, refused, storage));
  EXPECT_EQ(refused.console,
            "Not a readable PAK archive: an offset points past the end of the "
            "file.\nAborting...\n");
}

}  // namespace
}  // namespace velqora
