/*
 * Compiles small scripts into files of each supported kind and hands them to `recognise_input`,
 * which gets only the bytes and a channel to speak on. An accepted input yields its carried MT-32
 * messages; these, the bank title and the names `read_bank` draws from them are compared with
 * those of a raw dump holding the same data sets. The last test works on `file_offset_channels`
 * alone, which turns offsets into the carried stream back into offsets into the file.
 */
#include "carriers/input_carrier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank/read_bank.h"
#include "compiled_script.h"
#include "dump/bank_title.h"
#include "dump_builder.h"
#include "recording_channels.h"

namespace velqora {
namespace {

using bytes = std::vector<std::uint8_t>;

using testing::compiled;

// An empty `said` stands for the general refusal text, and then only the console is compared. Any
// other text must appear both on the console and in the log, exactly and with nothing besides.
struct carrier_case {
  const char* why;
  std::string script;
  bool accepted;
  std::string said;  // on the console and in the log
};

TEST(RecogniseInput, TellsTheCarrierByContent) {
  const std::string refused = "Not a valid MT-32 SysEx file.\nAborting...\n";
  const carrier_case cases[] = {
      {"a raw dump", "dt1 08 00 00 timbre:A\n", true,
       "MT-32 sysex header found!\n"},
      {"a song",
       "smf 0 96\ntrack\nsysex-dt1 0 08 00 00 timbre:A\nend-of-track 0\n", true,
       "Standard MIDI File with 1 MT-32 data set found!\n"},
      {"a song without MT-32 data sets",
       "smf 1 96\ntrack\ndelta 0 90 3C 40\nend-of-track 0\n", false,
       "No MT-32 data set found in this Standard MIDI File.\nAborting...\n"},
      {"a song whose header is cut", "raw 4D 54 68 64 00 00 00 06 00", false,
       "Not a readable Standard MIDI File: the header chunk is cut short.\n"
       "Aborting...\n"},
      {"a Sierra resource", "sierra no-header\ntimbres timbre:A timbre:B\n",
       true, "Sierra patch resource with 6 MT-32 data sets found!\n"},
      {"a Sierra resource one byte long", "sierra header\nraw 00\n", false, ""},
      {"a text file", "raw \"hello\"\n", false, ""},
      {"a RIFF MIDI file",
       "rmi 0 96\ntrack\nsysex-dt1 0 08 00 00 timbre:A\nend-of-track 0\n", true,
       "RIFF MIDI file with 1 MT-32 data set found!\n"},
      {"a RIFF MIDI file without its data chunk",
       "raw \"RIFF\" 04 00 00 00 \"RMID\"\n", false,
       "Not a readable RIFF MIDI file: it holds no data chunk.\nAborting...\n"},
      {"an XMIDI file", "xmi bare\nsong\nsysex-dt1 0 08 00 00 timbre:A\n", true,
       "XMIDI file with 1 MT-32 data set found!\n"},
      {"an XMIDI file without MT-32 data sets",
       "xmi xdir\nsong\nnote 0 10 90 3C 40\nend-of-track 0\n", false,
       "No MT-32 data set found in this XMIDI file.\nAborting...\n"},
      {"a Cakewalk work file",
       "wrk\nsysex-bank 44 0 A\ndt1 08 00 00 timbre:A\n", true,
       "Cakewalk work file with 1 MT-32 data set found!\n"},
      {"a Cakewalk work file cut in its header", "raw \"CAKEWALK\" 1A 01",
       false,
       "Not a readable Cakewalk work file: the header is cut short.\n"
       "Aborting...\n"},
  };
  for (const auto& c : cases) {
    const bytes file = compiled(c.script);
    testing::recording_channels out;
    const auto input = recognise_input(file, out);
    EXPECT_EQ(input.has_value(), c.accepted) << c.why;
    const std::string said = c.said.empty() ? refused : c.said;
    EXPECT_EQ(out.console, said) << c.why;
    // The general refusal is checked on the console only, so these cases say nothing of what the
    // log holds.
    if (c.said.empty()) continue;
    EXPECT_EQ(out.run_log, said) << c.why;
  }
}

// The names a carrier gives are those of a raw dump of the same data sets.
TEST(RecogniseInput, ASongNamesThePatchesAsItsMessagesWould) {
  // The number after `sysex-dt1` is the wait since the previous event of the same track, so the
  // tracks must be merged by running time. Late falls at 30 in the first track; Early at 10, the
  // patches at 10 + 30 = 40 and the rhythm key at 40 in the second. Early therefore comes before
  // Late, though its track is stored later.
  const bytes song = compiled(
      "smf 1 96\n"
      "track\n"
      "sysex 0 41 10 42 12 40 00 7F 00 41 F7\n"
      "sysex-dt1 0 20 00 00 \"Two tracks\"\n"
      "sysex-dt1 30 08 02 00 timbre:Late |7 00*40\n"
      "end-of-track 0\n"
      "track\n"
      "sysex-dt1 10 08 00 00 timbre:Early\n"
      "sysex-dt1 30 05 00 00 patch:2:1:24 patch:2:0:24 patch:3:0:24*30\n"
      "sysex-dt1 0 03 01 10 00 64 07 01\n"
      "end-of-track 0\n");
  // The same messages in the order of the merged times. The `|7` inside Late's line has no
  // counterpart here: the carried message must come out as one unbroken run of bytes.
  const bytes dump = compiled(
      "raw F0 41 10 42 12 40 00 7F 00 41 F7\n"
      "dt1 20 00 00 \"Two tracks\"\n"
      "dt1 08 00 00 timbre:Early\n"
      "dt1 08 02 00 timbre:Late 00*40\n"
      "dt1 05 00 00 patch:2:1:24 patch:2:0:24 patch:3:0:24*30\n"
      "dt1 03 01 10 00 64 07 01\n");
  testing::recording_channels song_out;
  const auto input = recognise_input(song, song_out);
  ASSERT_TRUE(input.has_value());
  EXPECT_EQ(input->carried.bytes(song), dump);
  const bank from_song = read_bank(*input, "", song_out);
  testing::recording_channels dump_out;
  // The rule is named because the carried messages are expected to read as `reading_rule::device`
  // reads a dump; the names and log lines compared below depend on it.
  const bank from_dump = read_bank(dump, "", dump_out, reading_rule::device);
  for (std::size_t k = 0; k < patch_count; ++k) {
    EXPECT_EQ(from_song.patches[k].text(), from_dump.patches[k].text()) << k;
  }
  // Patch 1 is `patch:2:1:24`, the second timbre of group 2. That one was written at 08 02 00, so
  // the name is Late, padded with spaces to ten characters.
  EXPECT_EQ(from_song.patches[0].text(), "Late      ");
  EXPECT_EQ(from_song.rhythm_keys[0]->name.text(), "Early     ");
  // The song's log opens with the line on the recognised carrier, which a plain dump's reading
  // does not write, so the comparison starts at "Cataloging".
  EXPECT_EQ(song_out.run_log.substr(song_out.run_log.find("Cataloging")),
            dump_out.run_log);
}

// One set-up in every carrier: the names are those of the .syx of the same
// data sets, the display text being the title everywhere.
TEST(RecogniseInput, EveryCarrierGivesTheNamesOfTheSameSyx) {
  const std::string timbres =
      "08 00 00 timbre:Alpha\n"
      "08 02 00 timbre:Beta\n";
  const std::string patches =
      "05 00 00 patch:2:0:24 patch:2:1:24 patch:1:3:24*14\n";
  const std::string rhythm = "03 01 10 00 64 07 01 41 64 07 01\n";
  // Keys take four bytes and address bytes count to 128, so 03 03 10 lies 2 * 128 = 256 bytes past
  // 03 01 10, which is 64 keys further on. Its timbre byte 01 picks Beta.
  const std::string cm32l_keys = "03 03 10 01 64 07 01\n";
  // Puts `lead` before every line. The text must end with a newline: without one `find` gives
  // `npos`, `end + 1` wraps to 0 and the loop starts again from the top.
  const auto each = [](const std::string& lines, const std::string& lead) {
    std::string out;
    for (std::size_t at = 0; at < lines.size();) {
      const std::size_t end = lines.find('\n', at);
      out += lead + lines.substr(at, end + 1 - at);
      at = end + 1;
    }
    return out;
  };
  const std::string all =
      "20 00 00 \"Same set-up\"/20\n" + timbres + patches + rhythm + cm32l_keys;
  // Timing, track layout and the order of the data sets differ between these scripts, but not the
  // data sets. The Miles lines take `patches`, `rhythm` and `cm32l_keys` without `each` because
  // each of them is a single line. The work file stores the title last, in a bank with a name of
  // its own.
  const std::pair<const char*, std::string> carriers[] = {
      {"a Standard MIDI File",
       "smf 0 96\ntrack\n" + each(all, "sysex-dt1 10 ") + "end-of-track 0\n"},
      {"an unfinished capture",
       "smf 0 500\ntrack length=0\n" + each(all, "sysex-dt1 1 ")},
      {"a RIFF MIDI file", "rmi 1 96\nriff-chunk LIST \"INFO\"\ntrack\n" +
                               each(all, "sysex-dt1 0 ") + "end-of-track 0\n"},
      {"an XMIDI file of SysEx events",
       "xmi xdir\nsong\n" + each(all, "sysex-dt1 5 ") + "end-of-track 0\n"},
      {"an XMIDI file of SysEx events and Miles controller writes",
       "xmi xdir\nsong\nsysex-dt1 0 20 00 00 \"Same set-up\"/20\n" +
           each(timbres, "sysex-dt1 5 ") + "end-of-track 0\nsong\n" +
           "miles-dt1 0 1 " + patches + "miles-dt1 0 2 " + rhythm +
           "miles-dt1 0 3 " + cm32l_keys + "end-of-track 0\n"},
      {"a Cakewalk work file",
       "wrk\nsysex-bank 20 1 Later\n" + each(timbres, "dt1 ") +
           each(patches, "dt1 ") + each(rhythm + cm32l_keys, "dt1 ") +
           "sysex-bank 6 0 First\ndt1 20 00 00 \"Same set-up\"/20\n"},
  };
  const bytes dump = compiled(each(all, "dt1 "));
  testing::recording_channels dump_out;
  const bank expected =
      read_bank(dump, "Same set-up", dump_out, reading_rule::device);
  // "x" is the name to fall back on, so a carrier whose display text went unread would not match.
  // For the work file this also shows that the display text wins over the bank names.
  const std::string title = derive_bank_title(dump, "x", dump_out);
  for (const auto& [what, script] : carriers) {
    SCOPED_TRACE(what);
    const bytes file = compiled(script);
    testing::recording_channels out;
    const auto input = recognise_input(file, out);
    ASSERT_TRUE(input.has_value()) << out.console;
    EXPECT_EQ(
        derive_bank_title(input->title_bytes(), "x", input->bank_name, out),
        title);
    const bank names = read_bank(*input, "Same set-up", out);
    for (std::size_t k = 0; k < patch_count; ++k) {
      EXPECT_EQ(names.patches[k].text(), expected.patches[k].text()) << k;
    }
    for (std::size_t k = 0; k < names.rhythm_keys.size(); ++k) {
      // Stops the test when only one side has the key, so that past the next line both optionals
      // hold a value and can be dereferenced.
      ASSERT_EQ(names.rhythm_keys[k].has_value(),
                expected.rhythm_keys[k].has_value());
      if (!names.rhythm_keys[k]) continue;
      EXPECT_EQ(names.rhythm_keys[k]->name.text(),
                expected.rhythm_keys[k]->name.text());
    }
  }
  // Fixed values for the reference itself; without them two readings that were wrong in the same
  // way would still agree.
  EXPECT_EQ(title, "Same set-up         ");
  EXPECT_EQ(expected.patches[0].text(), "Alpha     ");
  // The index is the key number less 24, the first key: 88 - 24 = 64, the key written at 03 03 10.
  EXPECT_EQ(expected.rhythm_keys[88 - 24]->name.text(), "Beta      ");
}

// The benchmark compares like with like: every container of the synthetic
// set-up carries exactly the messages of its raw dump.
TEST(RecogniseInput, EverySyntheticContainerCarriesTheDumpsMessages) {
  const auto made = dump_builder::synthetic_containers(64 * 1024);
  // Keeps the comparison from passing on an empty or tiny dump.
  ASSERT_GT(made.dump.size(), 32u * 1024);
  for (const bytes* file : {&made.song, &made.riff_midi, &made.xmidi,
                            &made.work_file, &made.capture}) {
    testing::recording_channels out;
    const auto input = recognise_input(*file, out);
    ASSERT_TRUE(input.has_value()) << out.console;
    // Compared as a plain truth value, so a failure shows what was said on the console and not the
    // bytes of two large vectors.
    EXPECT_TRUE(input->carried.bytes(*file) == made.dump) << out.console;
  }
}

// The stream's bytes 0 to 10 come from file offset 0x40 on, and the four made bytes take places 11
// to 14, counted from 0x80. Offset 0xd is 13, two into the made bytes, hence 0x80 + 2 = 0x82.
TEST(FileOffsetChannels, RestatesStreamOffsetsAsFileOffsets) {
  carried_messages carried;
  const std::array<std::uint8_t, 4> made{};
  carried.add_file_bytes(0x40, 11);
  carried.add_made_bytes(made, 0x80);
  testing::recording_channels out;
  file_offset_channels channels(carried, out);
  channels.warn("warning: 2 messages are cut short (first at offset 0xd)\n");
  // A line without an offset, and all that goes to `print` and `log`, must pass through unchanged.
  channels.warn("note: nothing to restate\n");
  channels.print("p");
  channels.log("l");
  EXPECT_EQ(out.diagnostics,
            "warning: 2 messages are cut short (first at offset 0x82)\n"
            "note: nothing to restate\n");
  EXPECT_EQ(out.console, "p");
  EXPECT_EQ(out.run_log, "l");
}

}  // namespace
}  // namespace velqora
