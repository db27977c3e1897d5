// A raw dump damaged as real captures and downloads are (cut short, broken
// off by a status byte, real-time bytes inside its messages) names what the
// device plays, which is what the device takes of it: the same as a dump of
// the messages it takes whole, and so does its set-up, read back. The
// classic reading still takes the damaged data, and the note counts where
// that differs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank/classic_note.h"
#include "bank/read_bank.h"
#include "dump_builder.h"
#include "recording_channels.h"
#include "writers/listing.h"
#include "writers/setup_syx.h"

namespace velqora {
namespace {

using bytes = std::vector<std::uint8_t>;
using dump_builder::concat;

// A bulk dump's shape: the display, four memory timbres, and patch memory
// in four messages of 32 patches, each bank playing other kinds of timbre.
std::vector<bytes> bulk_dump() {
  std::vector<bytes> messages = {dump_builder::dt1_message(
      {0x20, 0, 0}, dump_builder::padded_text("Framing", 20))};
  const char* const timbres[] = {"Choir0", "Pizz", "Bass Ox", "Glass"};
  for (std::uint8_t slot = 0; slot < 4; ++slot) {
    messages.push_back(dump_builder::memory_timbre(slot, timbres[slot]));
  }
  for (std::uint8_t bank = 0; bank < 4; ++bank) {
    bytes entries;
    for (std::uint8_t k = 0; k < 32; ++k) {
      const std::uint8_t number = static_cast<std::uint8_t>(k % 4 + bank);
      dump_builder::append(
          entries, dump_builder::patch_entry(k % 3 == 0 ? 2 : bank % 2,
                                             k % 3 == 0 ? k % 4 : number));
    }
    messages.push_back(dump_builder::dt1_message(
        {0x05, static_cast<std::uint8_t>(2 * bank), 0}, entries));
  }
  return messages;
}

bytes joined(const std::vector<bytes>& messages) {
  bytes all;
  for (const bytes& m : messages) dump_builder::append(all, m);
  return all;
}

bytes inserted(bytes message, std::size_t at, std::uint8_t byte) {
  message.insert(message.begin() + static_cast<std::ptrdiff_t>(at), byte);
  return message;
}

// The message without its second half: its checksum and F7 gone.
bytes halved(const bytes& message) {
  return bytes(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(
                                                      message.size() / 2));
}

struct framing_case {
  const char* why;
  bytes damaged;
  // What the device takes of it, as a clean dump.
  bytes taken;
};

std::vector<framing_case> framing_cases() {
  const std::vector<bytes> m = bulk_dump();
  std::vector<bytes> without_last(m.begin(), m.end() - 1);
  std::vector<bytes> without_second_bank = m;
  without_second_bank.erase(without_second_bank.begin() + 6);
  std::vector<bytes> cut_by_f0 = m;
  cut_by_f0[6] = halved(m[6]);
  std::vector<bytes> cut_by_note = m;
  cut_by_note[6] = concat({halved(m[6]), bytes{0x99, 0x24, 0x7F}});
  std::vector<bytes> real_time = m;
  real_time[7] = inserted(inserted(m[7], 100, 0xF8), 200, 0xFE);
  std::vector<bytes> in_header = m;
  in_header[1] = inserted(m[1], 3, 0xFE);
  std::vector<bytes> last_cut = without_last;
  last_cut.push_back(halved(m.back()));
  return {
      {"a last message cut short", joined(last_cut), joined(without_last)},
      {"a message broken off by the next F0", joined(cut_by_f0),
       joined(without_second_bank)},
      {"a message broken off by a note", joined(cut_by_note),
       joined(without_second_bank)},
      {"F8 and FE inside a patch message", joined(real_time), joined(m)},
      {"a real-time byte inside a timbre message's header", joined(in_header),
       joined(m)},
  };
}

bank read(const bytes& dump, reading_rule rule, std::string* notes = nullptr) {
  testing::recording_channels out;
  bank names = read_bank(dump, "Framing", out, rule);
  if (notes != nullptr) *notes = out.diagnostics;
  return names;
}

TEST(DeviceFraming, NamesAndSetUpAreWhatTheDeviceTakes) {
  for (const framing_case& c : framing_cases()) {
    SCOPED_TRACE(c.why);
    const bank damaged = read(c.damaged, reading_rule::device);
    const bank taken = read(c.taken, reading_rule::device);
    EXPECT_EQ(bank_listing(damaged), bank_listing(taken));
    const std::string setup = write_setup_syx(damaged);
    EXPECT_EQ(setup, write_setup_syx(taken));
    // The set-up, played back into the device, leaves the same.
    const bank back =
        read(bytes(setup.begin(), setup.end()), reading_rule::device);
    EXPECT_EQ(bank_listing(back), bank_listing(damaged));
    EXPECT_EQ(write_setup_syx(back), setup);
    // The classic rule names the device's reading alike beside its own.
    const bank classic = read(c.damaged, reading_rule::classic);
    EXPECT_EQ(bank_listing(classic), bank_listing(damaged));
    EXPECT_EQ(write_setup_syx(classic), setup);
  }
}

TEST(DeviceFraming, TheClassicReadingTakesTheDamagedDataAndTheNoteSaysWhere) {
  // Cut or broken, a bank is no longer of the bulk-dump shape, so the
  // classic reading places every patch message by address.
  const char* const notes[] = {
      // Patches 96-127: the classic reading takes the 15 entries and more
      // of the cut half; the device keeps them at power-on.
      "note: 16 programs are named by the classic reading, not as the "
      "device plays them (96, 97, 98, 99, 100, 101, 102, 103, 104, 105, "
      "...); --device-names writes the .INS with the device's names\n",
      // The same of patches 32-63, whatever breaks the bank off.
      "note: 16 programs are named by the classic reading, not as the "
      "device plays them (32, 33, 34, 35, 36, 37, 38, 39, 40, 41, ...); "
      "--device-names writes the .INS with the device's names\n",
      "note: 16 programs are named by the classic reading, not as the "
      "device plays them (32, 33, 34, 35, 36, 37, 38, 39, 40, 41, ...); "
      "--device-names writes the .INS with the device's names\n",
      // Cut at F8, the classic reading writes patches 64-76 alone; the
      // device, reading past F8 and FE, writes 64-95.
      "note: 20 programs are named by the classic reading, not as the "
      "device plays them (76, 77, 78, 79, 80, 81, 82, 83, 84, 85, ...); "
      "--device-names writes the .INS with the device's names\n",
      // The timbre's header unread, the three others fill slots 0-2 in
      // file order: every program of a memory timbre plays another.
      "note: 44 programs are named by the classic reading, not as the "
      "device plays them (0, 3, 6, 9, 12, 15, 18, 21, 24, 27, ...); "
      "--device-names writes the .INS with the device's names\n",
  };
  const auto cases = framing_cases();
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].why);
    const bank classic = read(cases[k].damaged, reading_rule::classic);
    EXPECT_EQ(classic_reading_note(classic), notes[k]);
  }
}

}  // namespace
}  // namespace velqora
