// The song's MIDI file, decoded by a reader of its own here that takes
// full messages only: every event must start with its status byte.
#include "writers/song_midi.h"

#include <gtest/gtest.h>
#ifdef VELQORA_TESTS_SMF
#include <smf.h>
#endif

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bank/read_bank.h"
#include "bank/shown_names.h"
#include "carriers/input_carrier.h"
#include "compiled_script.h"
#include "dump/bank_title.h"
#include "recording_channels.h"
#include "sample_bank.h"
#include "writers/setup_midi.h"
#include "writers/setup_schedule.h"

namespace velqora {
namespace {

// An event as "TICK HEX...": a meta event as FF, its type and its bytes, a
// SysEx event as F0 and its bytes, a channel event as its message.
using decoded_track = std::vector<std::string>;

// The header's `tracks` is what the file claims, while `track_events` holds the chunks that were
// found, so a test checks both and a wrong count in the header can't hide.
struct decoded_file {
  unsigned format = 0;
  unsigned tracks = 0;
  unsigned division = 0;
  std::vector<decoded_track> track_events;
};

// Every byte becomes a space and two digits, so the result can be appended directly to a tick or
// to another hex run. The range has to lie within `bytes`, as the index is unchecked.
std::string hex(const std::string& bytes, std::size_t from, std::size_t count) {
  std::string text;
  for (std::size_t i = from; i < from + count; ++i) {
    char byte[4];
    // The cast through uint8_t keeps a byte of 0x80 or more from being sign-extended, which would
    // print FFFFFF90 in place of 90. The buffer holds exactly the space, two digits and the
    // terminator.
    std::snprintf(byte, sizeof byte, " %02X",
                  static_cast<unsigned>(static_cast<std::uint8_t>(bytes[i])));
    text += byte;
  }
  return text;
}

// A single pass over the file: `number`, `quantity` and `track` all read at the shared cursor
// `at_` and advance it, so the order of the calls is the order of the fields. The file is held by
// reference and must outlive the decoder.
class midi_decoder {
 public:
  explicit midi_decoder(const std::string& file) : file_(file) {}

  decoded_file decode() {
    decoded_file out;
    // The explicit length of 8 keeps the zero bytes in the expected text; without it the string
    // would end after "MThd".
    EXPECT_EQ(file_.substr(0, 8), std::string("MThd\0\0\0\6", 8));
    at_ = 8;
    out.format = number(2);
    out.tracks = number(2);
    out.division = number(2);
    // A chunk needs at least its 4-byte tag and 4-byte length. A shorter tail ends the loop and is
    // then reported by the check that the cursor reached the end of the file.
    while (at_ + 8 <= file_.size()) {
      EXPECT_EQ(file_.substr(at_, 4), "MTrk");
      at_ += 4;
      const std::size_t end = at_ + 4 + number(4);
      EXPECT_LE(end, file_.size());
      out.track_events.push_back(track(std::min(end, file_.size())));
    }
    EXPECT_EQ(at_, file_.size());
    return out;
  }

 private:
  // Reads big-endian: the bytes 00 60 give 96. At the end of the file it stops early and returns
  // what it has so far.
  std::size_t number(std::size_t bytes) {
    std::size_t value = 0;
    for (std::size_t i = 0; i < bytes && at_ < file_.size(); ++i) {
      value = value << 8 | static_cast<std::uint8_t>(file_[at_++]);
    }
    return value;
  }

  // A MIDI variable-length number: seven bits a byte, highest first, with the top bit set on every
  // byte but the last. 81 00 is 1 << 7 | 0, or 128, and FF FF FF 7F is 268435455, the largest that
  // fits in the 4 bytes the format allows.
  std::uint64_t quantity() {
    std::uint64_t value = 0;
    const std::size_t start = at_;
    while (at_ < file_.size()) {
      const auto byte = static_cast<std::uint8_t>(file_[at_++]);
      value = value << 7 | (byte & 0x7F);
      if ((byte & 0x80) == 0) break;
    }
    EXPECT_LE(at_ - start, 4u) << "a number of more than 4 bytes at " << start;
    return value;
  }

  decoded_track track(std::size_t end) {
    decoded_track events;
    std::uint64_t tick = 0;
    while (at_ < end) {
      // The file stores the distance from the previous event; summing gives the absolute ticks
      // that the expectations are written in.
      tick += quantity();
      const auto status = static_cast<std::uint8_t>(file_[at_]);
      EXPECT_GE(status, 0x80) << "running status at " << at_;
      std::string text = std::to_string(tick);
      std::size_t size = 0;
      if (status == 0xFF) {
        // The status and type are shown, but the length that follows them is read and left out, so
        // an end of track reads as just "FF 2F".
        text += hex(file_, at_, 2);
        at_ += 2;
        size = quantity();
      } else if (status == 0xF0) {
        // The length stands between F0 and the rest of the message in the file. Leaving it out
        // makes the text read as the message is sent, F0 to F7.
        text += hex(file_, at_, 1);
        ++at_;
        size = quantity();
      } else {
        // The sizes include the status byte, which hasn't been passed yet. The mask picks out 0xC0
        // to 0xDF, program change and channel pressure, with one data byte: 0xC1 gives 2 and 0x91
        // gives 3.
        size = (status & 0xE0) == 0xC0 ? 2 : 3;
      }
      text += hex(file_, at_, size);
      at_ += size;
      events.push_back(text);
    }
    // An event that runs over the length its track declares leaves the cursor past `end`.
    EXPECT_EQ(at_, end);
    return events;
  }

  const std::string& file_;
  std::size_t at_ = 0;
};

decoded_file decode(const std::string& file) {
  return midi_decoder(file).decode();
}

// The hex of a text, as the decoder shows a meta event's bytes.
std::string text_hex(std::string_view text) {
  return hex(std::string(text), 0, text.size());
}

// EXPECT_TRUE doesn't stop the function, so input that isn't recognised is reported with the
// recorded console text and an empty bank is returned, instead of `input` being dereferenced.
bank read_names(const std::string& script) {
  const auto file = testing::compiled(script);
  testing::recording_channels out;
  const auto input = recognise_input(file, out);
  EXPECT_TRUE(input) << out.console;
  if (!input) return {};
  std::string title =
      derive_bank_title(input->title_bytes(), "setup", input->bank_name, out);
  return read_bank(*input, std::move(title), out);
}

// The tests rely on this giving a bank whose set-up holds data and whose `patches[6]` is shown as
// "Harpsi 3", the patch that the sample song's program byte 0x06 selects.
const char* const setup_script =
    "dt1 08 00 00 timbre:Harpsi_3\n"
    "dt1 05 00 00 patch:2:0:24*8\n"
    "dt1 10 00 0D 01 02 03 04 05 06 07 08 09\n";

// A song of division `division`: a marker, a SysEx and a tempo change on
// the first track's side; a harpsichord on channel 2 that selects its
// program after its first note, the rhythm channel, and channel 4 with no
// program.
song sample_song(std::uint16_t division) {
  song music;
  music.division = division;
  music.tempo = 600000;
  music.add_marker(0, "loopStart");
  music.add_channel(0, 0x91, 0x3C, 0x40);
  music.add_channel(0, 0x99, 0x24, 0x50);
  const std::uint8_t reverb[] = {0xF0, 0x41, 0x10, 0x16, 0x12, 0x10,
                                 0x00, 0x01, 0x01, 0x6E, 0xF7};
  music.add_sysex(3, reverb);
  music.add_channel(5, 0xC1, 0x06);
  music.add_channel(6, 0x93, 0x40, 0x40);
  const std::uint8_t faster[] = {0x07, 0xA1, 0x20};
  music.add(6, song_event::kind::tempo, faster);
  // A second program on the same channel: the track's name is expected to come from the first one,
  // 0x06.
  music.add_channel(8, 0xC1, 0x10);
  music.add_channel(10, 0x91, 0x3C, 0x00);
  // Later than the last event at tick 10, so that a writer ending its tracks at their last event
  // would be noticed.
  music.end_tick = 12;
  return music;
}

// The set-up .mid's SysEx events, at their milliseconds.
std::vector<std::string> setup_messages(const bank& names,
                                        std::uint64_t ticks_per_ms) {
  // Kept in a named variable because the loop below refers into it; a temporary would be gone
  // before the first pass.
  const decoded_file setup = decode(write_setup_midi(names));
  std::vector<std::string> messages;
  for (const std::string& event : setup.track_events.at(0)) {
    const std::size_t space = event.find(' ');
    // A starts-with test on the part after the tick, which drops the names, tempos and end of
    // track and keeps SysEx.
    if (event.substr(space).rfind(" F0", 0) != 0) continue;
    messages.push_back(
        std::to_string(std::stoull(event.substr(0, space)) * ticks_per_ms) +
        event.substr(space));
  }
  return messages;
}

// The tempo is in microseconds a quarter and must fit in 24 bits: 600000 is 0x0927C0 and gives "FF
// 51 09 27 C0".
std::string tempo_event(std::uint64_t tick, std::uint32_t tempo) {
  char bytes[16];
  std::snprintf(bytes, sizeof bytes, " %02X %02X %02X", tempo >> 16,
                (tempo >> 8) & 0xFF, tempo & 0xFF);
  return std::to_string(tick) + " FF 51" + bytes;
}

TEST(SongMidi, PutsTheSetUpInFrontAtItsMilliseconds) {
  const bank names = read_names(setup_script);
  ASSERT_TRUE(names.setup.holds_data());
  const std::uint64_t end_ms = schedule_setup(names).end_ms;
  // A tick a millisecond; past 16777 ticks a quarter, two.
  for (const std::uint16_t division : {96, 20000}) {
    SCOPED_TRACE(division);
    // A millisecond tick needs a tempo of division * 1000, and 24 bits hold at most 16777215.
    // Division 96 takes 96000, but 20000 would need 20000000, so two ticks a millisecond halve it
    // to 10000000.
    const std::uint64_t per_ms = division > 16777 ? 2 : 1;
    const std::uint64_t end = end_ms * per_ms;
    const decoded_file file =
        decode(write_song_midi(names, "sound 001", sample_song(division)));
    EXPECT_EQ(file.format, 1u);
    EXPECT_EQ(file.division, division);
    ASSERT_EQ(file.tracks, 4u);
    ASSERT_EQ(file.track_events.size(), 4u);

    std::vector<std::string> first = {
        "0 FF 03" + text_hex("sound 001"),
        tempo_event(0, static_cast<std::uint32_t>(division * 1000 / per_ms))};
    for (const std::string& m : setup_messages(names, per_ms)) {
      first.push_back(m);
    }
    const std::string at = std::to_string(end);
    // From here the song's own tempo replaces the one that timed the set-up, and its ticks are
    // only shifted by `end`, not scaled.
    first.push_back(tempo_event(end, 600000));
    first.push_back(at + " FF 06" + text_hex("loopStart"));
    first.push_back(std::to_string(end + 3) +
                    " F0 41 10 16 12 10 00 01 01 6E F7");
    first.push_back(tempo_event(end + 6, 0x07A120));
    first.push_back(std::to_string(end + 12) + " FF 2F");
    EXPECT_EQ(file.track_events[0], first);
    // Both sides of the comparison above take in the set-up's messages, so it would also hold with
    // none. The other events number 7, so more than 8 means at least two messages.
    EXPECT_GT(first.size(), 8u) << "the set-up's messages are there";

    const std::string harpsichord = readable_patch_name(names.patches[6]);
    EXPECT_EQ(harpsichord, "Harpsi 3");
    const decoded_track channel_2 = {
        "0 FF 03" + text_hex("Ch 2: " + harpsichord),
        at + " 91 3C 40",
        std::to_string(end + 5) + " C1 06",
        std::to_string(end + 8) + " C1 10",
        std::to_string(end + 10) + " 91 3C 00",
        std::to_string(end + 12) + " FF 2F"};
    EXPECT_EQ(file.track_events[1], channel_2);
    // With no program selected there is no patch to name, so the title is the channel alone.
    const decoded_track channel_4 = {"0 FF 03" + text_hex("Ch 4"),
                                     std::to_string(end + 6) + " 93 40 40",
                                     std::to_string(end + 12) + " FF 2F"};
    EXPECT_EQ(file.track_events[2], channel_4);
    const decoded_track channel_10 = {"0 FF 03" + text_hex("Ch 10: Rhythm"),
                                      at + " 99 24 50",
                                      std::to_string(end + 12) + " FF 2F"};
    EXPECT_EQ(file.track_events[3], channel_10);
  }
}

#ifdef VELQORA_TESTS_SMF
// libsmf, a real player's reader, times the file through its tempo map: the
// set-up's messages leave at their milliseconds, the song starts at the
// schedule's end and lasts as long as the song.
TEST(SongMidi, APlayerTimesTheSetUpAndTheSongAsScheduled) {
  const bank names = read_names(setup_script);
  const setup_schedule schedule = schedule_setup(names);
  const song music = sample_song(96);
  const std::string mid = write_song_midi(names, "sound 001", music);
  // The deleter releases the loaded file even when an ASSERT below returns early.
  const std::unique_ptr<smf_t, void (*)(smf_t*)> smf(
      smf_load_from_memory(mid.data(), static_cast<int>(mid.size())),
      smf_delete);
  ASSERT_NE(smf, nullptr);
  EXPECT_EQ(smf->number_of_tracks, 4);
  std::vector<double> sysex_seconds;
  double first_note = -1;
  double last = 0;
  while (const smf_event_t* event = smf_get_next_event(smf.get())) {
    // The end-of-track events count here too, which is how `last` reaches tick 12 and not only the
    // note at tick 10.
    last = std::max(last, event->time_seconds);
    if (smf_event_is_sysex(event) && event->track_number == 1) {
      sysex_seconds.push_back(event->time_seconds);
    }
    // Negative means no note yet, so only the earliest note-on is kept.
    if ((event->midi_buffer[0] & 0xF0) == 0x90 && first_note < 0) {
      first_note = event->time_seconds;
    }
  }
  // The set-up's messages, then the song's one SysEx.
  ASSERT_EQ(sysex_seconds.size(), schedule.messages.size() + 1);
  for (std::size_t k = 0; k < schedule.messages.size(); ++k) {
    EXPECT_NEAR(sysex_seconds[k], schedule.messages[k].time_ms / 1000.0, 1e-6)
        << k;
  }
  const double start = schedule.end_ms / 1000.0;
  EXPECT_NEAR(first_note, start, 1e-6);
  // 6 ticks at 0.6 s a quarter, 6 at 0.5 s, 96 ticks a quarter.
  EXPECT_NEAR(last, start + 6 * 0.6 / 96 + 6 * 0.5 / 96, 1e-6);
}
#endif

TEST(SongMidi, WithoutASetUpStartsTheSongAtOnce) {
  const bank names = testing::power_on_bank("power-on");
  ASSERT_FALSE(names.setup.holds_data());
  const decoded_file file =
      decode(write_song_midi(names, "KYRA1A 02", sample_song(60)));
  ASSERT_EQ(file.track_events.size(), 4u);
  // With nothing in front, the song's tempo stands at tick 0 and no event is shifted.
  const decoded_track first = {
      "0 FF 03" + text_hex("KYRA1A 02"), tempo_event(0, 600000),
      "0 FF 06" + text_hex("loopStart"), "3 F0 41 10 16 12 10 00 01 01 6E F7",
      tempo_event(6, 0x07A120),          "12 FF 2F"};
  EXPECT_EQ(file.track_events[0], first);
  EXPECT_EQ(file.track_events[1].at(1), "0 91 3C 40");
  EXPECT_EQ(file.track_events[1].back(), "12 FF 2F");
}

TEST(SongMidi, BridgesASilenceNoDeltaTimeHolds) {
  const bank names = testing::power_on_bank("power-on");
  song music;
  music.add_channel(0, 0x91, 0x3C, 0x40);
  // The gap of 0x1FFFFFFF ticks is over the largest delta time, 0x0FFFFFFF. Empty text events
  // split it into 268435455 + 268435455 + 1.
  music.add_channel(0x1FFFFFFF, 0x81, 0x3C, 0x00);
  const decoded_file file = decode(write_song_midi(names, "long", music));
  ASSERT_EQ(file.track_events.size(), 2u);
  const decoded_track channel_2 = {"0 FF 03" + text_hex("Ch 2"), "0 91 3C 40",
                                   "268435455 FF 01", "536870910 FF 01",
                                   "536870911 81 3C 00", "536870911 FF 2F"};
  EXPECT_EQ(file.track_events[1], channel_2);
}

TEST(SongMidi, SummarizesTheSong) {
  song music;
  music.division = 96;
  music.tempo = 500000;
  music.add_channel(0, 0xC9, 0x00);
  music.add_channel(0, 0xC1, 0x05);
  music.add_channel(10, 0x91, 0x3C, 0x40);
  const std::uint8_t twice_as_fast[] = {0x03, 0xD0, 0x90};
  music.add(96, song_event::kind::tempo, twice_as_fast);
  music.add_channel(100, 0xC1, 0x00);
  music.add_channel(120, 0xC1, 0x05);
  // The length runs to here and not to the last event at tick 120.
  music.end_tick = 288;
  const song_summary summary = summarize_song(music);
  // 96 ticks at half a second a quarter, 192 at a quarter of a second.
  EXPECT_EQ(summary.length_ms, 1000u);
  EXPECT_EQ(summary.channels, (std::vector<unsigned>{2, 10}));
  // Programs are counted from 1, sorted and listed once: byte 0x05 occurs twice and gives a single
  // 6.
  EXPECT_EQ(summary.programs, (std::vector<unsigned>{1, 6}));
}

TEST(SongMidi, WritesTheLengthAsMinutesAndSeconds) {
  // Part seconds are cut off, not rounded (7999 gives 0:07), and minutes run on past an hour: 3665
  // s is 61 * 60 + 5.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0:00"},       {7999, "0:07"},     {60000, "1:00"},
      {761000, "12:41"}, {3665400, "61:05"},
  };
  for (const auto& [ms, text] : cases) {
    EXPECT_EQ(song_length_text(ms), text) << ms;
  }
}

}  // namespace
}  // namespace velqora
