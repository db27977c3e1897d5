// The set-up files, checked against a model of the device's memory kept
// here: what the input's data sets write, address by address, and what the
// written .syx writes, must be the same bytes; every message must be one the
// device takes; the areas must come in the order the device needs; and the
// set-up read back must name what the input named.
#include <gtest/gtest.h>
#ifdef VELQORA_TESTS_SMF
#include <smf.h>
#endif

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bank/read_bank.h"
#include "carriers/input_carrier.h"
#include "compiled_script.h"
#include "dump/bank_title.h"
#include "dump_builder.h"
#include "memory_files.h"
#include "read_file.h"
#include "recording_channels.h"
#include "writers/listing.h"
#include "writers/setup_midi.h"
#include "writers/setup_schedule.h"
#include "writers/setup_syx.h"

namespace velqora {
namespace {

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

// The mapped stretches of the address map, by 7-bit address (high * 16384 +
// middle * 128 + low), each cut into the pieces no message may cross, with
// the place of its area in the order of sending.
struct mapped_stretch {
  std::uint32_t start;
  std::uint32_t piece;
  std::uint32_t pieces;
  std::uint32_t used;  // of each piece
  int rank;
};

constexpr std::uint32_t at(std::uint32_t high, std::uint32_t middle,
                           std::uint32_t low) {
  return high * 16384 + middle * 128 + low;
}

constexpr mapped_stretch device_map[] = {
    {at(0x10, 0, 0x00), 4, 1, 4, 0},      // master tune, reverb
    {at(0x10, 0, 0x04), 9, 1, 9, 0},      // partial reserve
    {at(0x10, 0, 0x0D), 1, 9, 1, 0},      // a channel a part
    {at(0x10, 0, 0x16), 1, 1, 1, 0},      // master volume
    {at(0x08, 0, 0), 256, 64, 246, 1},    // timbre memory
    {at(0x05, 0, 0), 1024, 1, 1024, 2},   // patch memory
    {at(0x03, 1, 0x10), 340, 1, 340, 3},  // rhythm set-up
    {at(0x03, 0, 0), 16, 9, 16, 4},       // patch temp
    {at(0x04, 0, 0), 246, 8, 246, 5},     // timbre temp
    {at(0x20, 0, 0), 20, 1, 20, 6},       // display
};

struct place {
  int rank;
  std::uint32_t piece_start;
};

std::optional<place> place_of(std::uint32_t address) {
  for (const mapped_stretch& s : device_map) {
    if (address < s.start || address >= s.start + s.piece * s.pieces) continue;
    const std::uint32_t piece = (address - s.start) / s.piece;
    if ((address - s.start) % s.piece >= s.used) return std::nullopt;
    return place{s.rank, s.start + piece * s.piece};
  }
  return std::nullopt;
}

struct data_set {
  std::uint32_t address = 0;
  bytes data;
  bool checksum_right = false;
  // Ended by F7 with a wrong checksum: the device ignores the whole message.
  bool ignored = false;
};

// The MT-32 data sets of a stream, framed as the device frames them: data
// up to the next status byte, the byte before an F7 the checksum.
std::vector<data_set> data_sets_of(const bytes& stream) {
  std::vector<data_set> sets;
  for (std::size_t i = 0; i + 8 <= stream.size(); ++i) {
    if (stream[i] != 0xF0 || stream[i + 1] != 0x41 || stream[i + 2] != 0x10 ||
        stream[i + 3] != 0x16 ||
        (stream[i + 4] != 0x12 && stream[i + 4] != 0x42)) {
      continue;
    }
    if (stream[i + 5] >= 0x80 || stream[i + 6] >= 0x80 ||
        stream[i + 7] >= 0x80) {
      continue;
    }
    data_set set;
    set.address = at(stream[i + 5], stream[i + 6], stream[i + 7]);
    std::size_t end = i + 8;
    while (end < stream.size() && stream[end] < 0x80) ++end;
    set.data.assign(stream.begin() + static_cast<std::ptrdiff_t>(i + 8),
                    stream.begin() + static_cast<std::ptrdiff_t>(end));
    if (end < stream.size() && stream[end] == 0xF7 && !set.data.empty()) {
      unsigned sum = stream[i + 5] + stream[i + 6] + stream[i + 7];
      for (const std::uint8_t b : set.data) sum += b;
      set.checksum_right = sum % 128 == 0;
      set.ignored = !set.checksum_right;
      set.data.pop_back();
    }
    sets.push_back(std::move(set));
  }
  return sets;
}

// Address to the last value written there, for mapped addresses only.
using memory_model = std::map<std::uint32_t, std::uint8_t>;

memory_model model_of(const std::vector<data_set>& sets, bool& resets) {
  memory_model memory;
  resets = false;
  for (const data_set& set : sets) {
    if (set.ignored) continue;
    if (set.address >> 14 == 0x7F) {
      resets = true;
      continue;
    }
    for (std::size_t k = 0; k < set.data.size(); ++k) {
      // Addresses are 7-bit, so they count on as plain numbers; no reading
      // carries a write on into the next area.
      const std::uint32_t address = set.address + static_cast<std::uint32_t>(k);
      if (address >> 14 != set.address >> 14) break;
      if (place_of(address)) memory[address] = set.data[k];
    }
  }
  return memory;
}

struct reading {
  bank names;
  bytes stream;  // the data sets as a raw dump would hold them
};

std::optional<reading> read_input(const std::string& script) {
  testing::recording_channels out;
  std::optional<carried_input> input;
  bytes file;
  std::optional<testing::memory_files> folder;
  if (dump_builder::is_game_script(script)) {
    std::string error;
    auto files = dump_builder::compile_game_script(script, error);
    EXPECT_TRUE(files) << error;
    if (!files) return std::nullopt;
    folder.emplace(std::map<std::string, bytes>(files->begin(), files->end()));
    input = recognise_game_folder(*folder, out);
  } else {
    file = testing::compiled(script);
    input = recognise_input(file, out);
  }
  EXPECT_TRUE(input) << out.console;
  if (!input) return std::nullopt;
  std::string title =
      derive_bank_title(input->title_bytes(), "setup", input->bank_name, out);
  reading result{read_bank(*input, std::move(title), out),
                 input->carried.bytes(input->file)};
  return result;
}

bank read_back(const std::string& syx) {
  const bytes file(syx.begin(), syx.end());
  testing::recording_channels out;
  const auto input = recognise_input(file, out);
  EXPECT_TRUE(input) << out.console;
  if (!input) return {};
  std::string title =
      derive_bank_title(input->title_bytes(), "setup", input->bank_name, out);
  return read_bank(*input, std::move(title), out);
}

std::string golden_script(const char* name) {
  return testing::read_file(fs::path(VELQORA_SOURCE_DIR) / "tests" / "golden" /
                            "dumps" / name);
}

struct setup_case {
  const char* why;
  std::string script;
};

std::vector<setup_case> setup_cases() {
  return {
      {"a dump: timbres and patches in pieces, keys 88-108, a second display "
       "text, writes outside the map",
       "dt1 20 00 00 \"  Opening title\"/20\n"
       "dt1 10 00 00 40 00 05 03 03 03 03 03 03 03 03 03 03 01 02 03 04 05 "
       "06 07 08 09 64\n"
       "dt1 08 06 00 timbre:Lead\n"
       "dt1 08 0A 00 \"Half\"/10\n"
       "dt1 08 0B 00 01 02 03\n"
       "dt1 08 01 76 01 02 03 04 05 06 07 08 09 0A\n"
       "dt1 05 01 00 patch:2:3:24*4\n"
       "dt1 05 01 10 patch:2:5:24\n"
       "dt1 03 03 10 20 64 07 00\n"
       "dt1 10 00 17 01 02\n"
       "dt1 20 00 00 \"Final text\"/20\n"},
      {"a state dump: a reset, every area, patch temp and timbre temp each "
       "in one message",
       "dt1 7F 00 00 01\n"
       "dt1 10 00 00 40 00 05 03 03 03 03 03 03 03 03 03 03 01 02 03 04 05 "
       "06 07 08 09 64\n"
       "dt1 08 00 00 timbre:One\n"
       "dt1 08 02 00 timbre:Two\n"
       "dt1 05 00 00 patch:2:1:24*32\n"
       "dt1 05 02 00 patch:2:0:24*32\n"
       "dt1 05 04 00 patch:1:5:24*32\n"
       "dt1 05 06 00 patch:0:7:24*32\n"
       "dt1 03 01 10 41 64 07 00*253\n"
       "dt1 03 03 10 00 64 07 00*81\n"
       "dt1 03 00 00 00*144\n"
       "dt1 04 00 00 timbre:T1 timbre:T2\n"},
      {"a song of two tracks", golden_script("song_two_tracks.dump")},
      {"an XMIDI file with Miles controller writes",
       golden_script("xmi_miles_setup.dump")},
      {"XMIDI controller writes of a timbre to slot 5 alone, placed by "
       "address",
       "xmi bare\nsong\n"
       "miles-dt1 0 1 08 0A 00 \"Far Slot\"/10 00*22\n"
       "miles-dt1 0 1 08 0A 20 00*10\n"
       "miles-dt1 0 1 05 00 00 patch:2:5:24*4\n"},
      {"patches 32-63 placed by address, in pieces",
       "dt1 05 02 00 patch:2:0:24*16\n"
       "dt1 05 03 00 patch:1:1:24*16\n"
       "dt1 08 00 00 timbre:Only\n"},
      {"a Cakewalk work file, banks out of order",
       golden_script("wrk_sysex_banks.dump")},
      {"a Sierra game folder", golden_script("game_sci1_late_lzw1.dump")},
      {"a raw dump of rhythm-group, out-of-range and all-zero patches in "
       "banks out of order",
       golden_script("device_reading.dump")},
      {"a Sierra resource with all-zero entries",
       golden_script("sierra_zeroed_entries.dump")},
      {"a game folder whose patch has all-zero entries",
       golden_script("game_zeroed_entries.dump")},
      {"a dump with two wrong checksums", golden_script("wrong_checksum.dump")},
      {"a song with a wrong checksum",
       golden_script("wrong_checksum_smf.dump")},
      {"a Sierra game's MT32.DRV", golden_script("game_mt32drv_2771.dump")},
  };
}

TEST(SetupSyx, WritesWhatTheInputLeftInTheDeviceAsTheDeviceNeedsIt) {
  for (const setup_case& c : setup_cases()) {
    SCOPED_TRACE(c.why);
    const auto input = read_input(c.script);
    ASSERT_TRUE(input);
    const std::string syx = write_setup_syx(input->names);
    const bytes written(syx.begin(), syx.end());
    const auto sets = data_sets_of(written);
    ASSERT_FALSE(sets.empty());

    // Every byte of the file belongs to a well-formed DT1 message.
    std::size_t framed = 0;
    for (const data_set& set : sets) framed += set.data.size() + 10;
    EXPECT_EQ(framed, written.size());
    for (const data_set& set : sets) {
      EXPECT_TRUE(set.checksum_right) << set.address;
      EXPECT_GE(set.data.size(), 1u);
      EXPECT_LE(set.data.size(), 256u);
    }

    bool input_resets = false;
    bool setup_resets = false;
    const memory_model expected =
        model_of(data_sets_of(input->stream), input_resets);
    const memory_model got = model_of(sets, setup_resets);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(setup_resets, input_resets);

    // The title's display text first, then the reset, then the areas in
    // order, each message within one piece of one area.
    std::size_t k = 0;
    const bool titled = input->names.setup.opening_display().size() > 0;
    if (titled) {
      EXPECT_EQ(sets[k++].address, at(0x20, 0, 0));
    }
    if (input_resets) {
      EXPECT_EQ(sets[k++].address >> 14, 0x7Fu);
    }
    int last_rank = 0;
    for (; k < sets.size(); ++k) {
      const auto first = place_of(sets[k].address);
      const auto last =
          place_of(sets[k].address +
                   static_cast<std::uint32_t>(sets[k].data.size()) - 1);
      ASSERT_TRUE(first && last) << sets[k].address;
      EXPECT_EQ(first->piece_start, last->piece_start) << sets[k].address;
      EXPECT_GE(first->rank, last_rank) << sets[k].address;
      last_rank = first->rank;
    }

    // Read back, the same names and the same timbres they come from; the
    // same title too where the input's display text gave it.
    const auto without_title = [](const std::string& listing) {
      return listing.substr(listing.find('\n'));
    };
    const bank back = read_back(syx);
    EXPECT_EQ(without_title(bank_listing(back)),
              without_title(bank_listing(input->names)));
    if (titled) {
      EXPECT_EQ(back.title, input->names.title);
    }
  }
}

TEST(SetupSyx, SplitsTheWritesEarlyFirmwareGetsWrong) {
  const auto input = read_input(setup_cases()[1].script);
  ASSERT_TRUE(input);
  const auto sets = data_sets_of([&] {
    const std::string syx = write_setup_syx(input->names);
    return bytes(syx.begin(), syx.end());
  }());
  std::vector<std::uint32_t> addresses;
  for (const data_set& set : sets) addresses.push_back(set.address);
  std::vector<std::uint32_t> expected = {at(0x7F, 0, 0), at(0x10, 0, 0),
                                         at(0x10, 0, 4)};
  for (std::uint32_t part = 0; part < 9; ++part) {
    expected.push_back(at(0x10, 0, 0x0D + part));
  }
  expected.push_back(at(0x10, 0, 0x16));
  expected.insert(
      expected.end(),
      {at(0x08, 0, 0), at(0x08, 2, 0), at(0x05, 0, 0), at(0x05, 2, 0),
       at(0x05, 4, 0), at(0x05, 6, 0), at(0x03, 1, 0x10), at(0x03, 3, 0x10)});
  for (std::uint32_t part = 0; part < 9; ++part) {
    expected.push_back(at(0x03, 0, 0) + part * 16);
  }
  expected.push_back(at(0x04, 0, 0));
  expected.push_back(at(0x04, 0, 0) + 246);
  EXPECT_EQ(addresses, expected);
  EXPECT_EQ(sets[2].data.size(), 9u);
}

TEST(SetupSyx, NothingForAnInputThatWritesNothingTheDeviceKeeps) {
  const auto input = read_input(
      "dt1 10 00 17 01 02\n"
      "dt1 08 00 F6 01 02 03 04 05 06 07 08 09 0A\n"
      "dt1 7F 00 00 01\n");
  ASSERT_TRUE(input);
  EXPECT_FALSE(input->names.setup.holds_data());
}

#ifdef VELQORA_TESTS_SMF
// A .mid as libsmf, a real reader of Standard MIDI Files, reads it: its
// SysEx events, its other meta events and its end of track, in order.
struct read_midi {
  std::unique_ptr<smf_t, void (*)(smf_t*)> smf{nullptr, smf_delete};
  std::vector<const smf_event_t*> sysex;
  std::vector<const smf_event_t*> meta;
  const smf_event_t* end = nullptr;
};

read_midi read_with_libsmf(const std::string& mid) {
  read_midi read;
  read.smf.reset(
      smf_load_from_memory(mid.data(), static_cast<int>(mid.size())));
  if (!read.smf || read.smf->number_of_tracks < 1) return read;
  smf_track_t* track = smf_get_track_by_number(read.smf.get(), 1);
  for (int i = 1; i <= track->number_of_events; ++i) {
    const smf_event_t* event = smf_track_get_event_by_number(track, i);
    if (smf_event_is_sysex(event)) read.sysex.push_back(event);
    if (event->midi_buffer[0] != 0xFF) continue;
    if (event->midi_buffer[1] == 0x2F) {
      read.end = event;
    } else {
      read.meta.push_back(event);
    }
  }
  return read;
}

// libsmf, a real reader of Standard MIDI Files, takes the .mid; it holds
// the .syx's messages whole, paced, and ends one pause after the last.
TEST(SetupMidi, HoldsTheSyxMessagesPacedForTheDevice) {
  for (const std::size_t which : {std::size_t{0}, std::size_t{1}}) {
    const auto input = read_input(setup_cases()[which].script);
    ASSERT_TRUE(input);
    const std::string mid = write_setup_midi(input->names);
    const auto sets = data_sets_of([&] {
      const std::string syx = write_setup_syx(input->names);
      return bytes(syx.begin(), syx.end());
    }());

    const read_midi read = read_with_libsmf(mid);
    const auto& smf = read.smf;
    ASSERT_NE(smf, nullptr);
    EXPECT_EQ(smf->format, 0);
    EXPECT_EQ(smf->ppqn, 500);
    ASSERT_EQ(smf->number_of_tracks, 1);
    const std::vector<const smf_event_t*>& sysex = read.sysex;
    bool named = false;
    bool tempo = false;
    const smf_event_t* end = read.end;
    for (const smf_event_t* event : read.meta) {
      if (event->midi_buffer[1] == 0x03) named = true;
      if (event->midi_buffer[1] == 0x51) {
        tempo = event->time_pulses == 0 && event->midi_buffer[3] == 0x07 &&
                event->midi_buffer[4] == 0xA1 && event->midi_buffer[5] == 0x20;
      }
    }
    EXPECT_TRUE(named);
    EXPECT_TRUE(tempo);
    ASSERT_EQ(sysex.size(), sets.size());
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(sysex.front()->time_pulses, 0);
    for (std::size_t k = 0; k < sysex.size(); ++k) {
      const smf_event_t* event = sysex[k];
      ASSERT_EQ(event->midi_buffer_length, sets[k].data.size() + 10);
      EXPECT_EQ(event->midi_buffer[event->midi_buffer_length - 1], 0xF7);
      const data_set read =
          data_sets_of(bytes(event->midi_buffer,
                             event->midi_buffer + event->midi_buffer_length))
              .front();
      EXPECT_EQ(read.address, sets[k].address);
      EXPECT_EQ(read.data, sets[k].data);
      // A millisecond a tick: at least the bytes' wire time and 40 ms, and
      // 300 ms after a reset.
      const std::size_t size = event->midi_buffer_length;
      const std::uint64_t least =
          read.address >> 14 == 0x7F ? 300 : (size * 32 + 99) / 100 + 40;
      const smf_event_t* next = k + 1 < sysex.size() ? sysex[k + 1] : end;
      EXPECT_GE(
          static_cast<std::uint64_t>(next->time_pulses - event->time_pulses),
          least)
          << k;
    }
    EXPECT_EQ(static_cast<std::uint64_t>(end->time_pulses),
              setup_send_ms(input->names));
  }
}

// The plan a live sender follows (the page, over Web MIDI) is the .mid's
// pacing over the .syx's bytes: each message a slice of the .syx, the
// slices back to back, each at the time of its event in the .mid.
TEST(SetupSchedule, IsTheMidsTimingOverTheSyxsBytes) {
  for (const setup_case& c : setup_cases()) {
    SCOPED_TRACE(c.why);
    const auto input = read_input(c.script);
    ASSERT_TRUE(input);
    const std::string syx = write_setup_syx(input->names);
    const std::string mid = write_setup_midi(input->names);
    const setup_schedule schedule = schedule_setup(input->names);

    const read_midi read = read_with_libsmf(mid);
    ASSERT_NE(read.smf, nullptr);
    const std::vector<const smf_event_t*>& sysex = read.sysex;
    const smf_event_t* end = read.end;
    ASSERT_EQ(schedule.messages.size(), sysex.size());
    ASSERT_NE(end, nullptr);
    std::size_t offset = 0;
    for (std::size_t k = 0; k < sysex.size(); ++k) {
      const setup_send& message = schedule.messages[k];
      EXPECT_EQ(message.offset, offset) << k;
      ASSERT_LE(message.offset + message.size, syx.size()) << k;
      EXPECT_EQ(
          syx.substr(message.offset, message.size),
          std::string(sysex[k]->midi_buffer,
                      sysex[k]->midi_buffer + sysex[k]->midi_buffer_length))
          << k;
      EXPECT_EQ(message.time_ms,
                static_cast<std::uint64_t>(sysex[k]->time_pulses))
          << k;
      offset = message.offset + message.size;
    }
    EXPECT_EQ(offset, syx.size());
    EXPECT_EQ(schedule.end_ms, static_cast<std::uint64_t>(end->time_pulses));
  }
}
#endif  // VELQORA_TESTS_SMF

}  // namespace
}  // namespace velqora
