// The device's framing, held to the MT-32 emulator's own: Munt's mt32emu
// stream parser (MidiStreamParserImpl, as a MIDI port feeds it) and the
// checks its synth makes of each data set it is handed (Roland, device 10,
// model 16, DT1 or DAT, an address and a checksum that is right). Streams of
// data sets damaged as real captures are (cut short, their F7 lost,
// real-time and other status bytes inside them, wrong checksums, notes
// between them), each fed to both in pieces of any size, must give the same
// data sets in the same order.
#include <gtest/gtest.h>
#include <mt32emu/mt32emu.h>

#include <random>
#include <string>
#include <vector>

#include "dump/byte_source.h"
#include "dump/message_scan.h"

namespace velqora {
namespace {

using bytes = std::vector<std::uint8_t>;

// A data set as "address and data" bytes, for both sides alike.
using data_set = bytes;

class emulator_side final : public MT32Emu::MidiReceiver,
                            public MT32Emu::MidiReporter {
 public:
  std::vector<data_set> taken;

  void handleShortMessage(const MT32Emu::Bit32u) override {}
  void handleSystemRealtimeMessage(const MT32Emu::Bit8u) override {}
  void printDebug(const char*) override {}

  // What mt32emu's Synth::playSysex goes on to write of a whole message.
  void handleSysex(const MT32Emu::Bit8u stream[],
                   const MT32Emu::Bit32u length) override {
    const bytes m(stream, stream + length);
    if (m.size() < 6 || m[0] != 0xF0 || m.back() != 0xF7) return;
    if (m[1] != 0x41 || m[2] != 0x10 || m[3] != 0x16) return;
    if (m[4] != 0x12 && m[4] != 0x42) return;
    const bytes body(m.begin() + 5, m.end() - 1);
    if (body.size() < 4) return;
    unsigned sum = 0;
    for (const std::uint8_t b : body) sum += b;
    if (sum % 128 != 0) return;
    taken.emplace_back(body.begin(), body.end() - 1);
  }
};

bytes data_set_message(std::mt19937& random) {
  constexpr std::uint8_t areas[] = {0x03, 0x05, 0x08, 0x10, 0x20};
  const std::uint8_t command = random() % 4 == 0 ? 0x42 : 0x12;
  bytes m = {0xF0,
             0x41,
             0x10,
             0x16,
             command,
             areas[random() % 5],
             static_cast<std::uint8_t>(random() % 8),
             static_cast<std::uint8_t>(random() % 128)};
  unsigned sum = m[5] + m[6] + m[7];
  for (std::size_t n = 1 + random() % 40; n > 0; --n) {
    m.push_back(static_cast<std::uint8_t>(random() % 128));
    sum += m.back();
  }
  m.push_back(static_cast<std::uint8_t>((128 - sum % 128) % 128));
  m.push_back(0xF7);
  return m;
}

void insert_at_random(bytes& m, std::mt19937& random, std::uint8_t byte) {
  m.insert(
      m.begin() + 1 + static_cast<std::ptrdiff_t>(random() % (m.size() - 1)),
      byte);
}

bytes damaged_stream(std::mt19937& random) {
  bytes stream;
  for (std::size_t k = 1 + random() % 8; k > 0; --k) {
    bytes m = data_set_message(random);
    switch (random() % 8) {
      case 0:  // cut short
        m.resize(1 + random() % m.size());
        break;
      case 1:  // its F7 lost
        m.pop_back();
        break;
      case 2:  // a real-time byte anywhere, header and checksum included
        insert_at_random(m, random,
                         static_cast<std::uint8_t>(0xF8 + random() % 8));
        break;
      case 3:  // any other status byte
        insert_at_random(m, random,
                         static_cast<std::uint8_t>(0x80 + random() % 0x77));
        break;
      case 4:  // clock and active sensing both
        insert_at_random(m, random, 0xF8);
        insert_at_random(m, random, 0xFE);
        break;
      case 5:  // a wrong checksum
        m[m.size() - 2] ^= 1;
        break;
      default:
        break;
    }
    stream.insert(stream.end(), m.begin(), m.end());
    if (random() % 4 == 0) stream.insert(stream.end(), {0x90, 0x3C, 0x40});
    if (random() % 6 == 0) stream.push_back(0xFE);
  }
  return stream;
}

std::vector<data_set> taken_by_emulator(const bytes& stream,
                                        std::mt19937& random) {
  emulator_side side;
  MT32Emu::MidiStreamParserImpl parser(side, side);
  for (std::size_t at = 0; at < stream.size();) {
    const std::size_t piece =
        std::min<std::size_t>(1 + random() % 16, stream.size() - at);
    parser.parseStream(stream.data() + at, static_cast<MT32Emu::Bit32u>(piece));
    at += piece;
  }
  return side.taken;
}

std::vector<data_set> taken_by_reader(const bytes& stream, std::size_t block) {
  std::vector<data_set> taken;
  memory_source source(stream, block);
  message_reader reader(source, reading_rule::device);
  dump_oddities oddities;
  framed_message framed;
  while (reader.next(framed, oddities)) {
    const dt1_message& m = *framed.device;
    data_set set = {m.area, m.middle, m.low};
    set.insert(set.end(), m.data.begin(), m.data.end());
    taken.push_back(std::move(set));
  }
  return taken;
}

TEST(FramingAsMt32emu, DamagedStreamsGiveTheEmulatorsDataSets) {
  std::mt19937 random(2027);
  std::size_t with_damage_taken = 0;
  for (int round = 0; round < 4000; ++round) {
    const bytes stream = damaged_stream(random);
    const auto emulator = taken_by_emulator(stream, random);
    const auto reader = taken_by_reader(stream, 1 + random() % 7);
    ASSERT_EQ(reader, emulator) << "round " << round;
    with_damage_taken += emulator.size();
  }
  // The streams are no empty agreement: most of their data sets count.
  EXPECT_GT(with_damage_taken, 4000u);
}

}  // namespace
}  // namespace velqora
