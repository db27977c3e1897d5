#ifndef VELQORA_DUMP_MESSAGE_SCAN_H_
#define VELQORA_DUMP_MESSAGE_SCAN_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dump/byte_source.h"
#include "dump/output_channels.h"
#include "dump/reading_rule.h"
#include "dump/timbre_name.h"

namespace velqora {

// Address high bytes of the MT-32's memory areas that the readings model.
inline constexpr std::uint8_t rhythm_setup_area = 0x03;
inline constexpr std::uint8_t patch_memory_area = 0x05;
inline constexpr std::uint8_t timbre_memory_area = 0x08;
inline constexpr std::uint8_t system_area = 0x10;
// Bytes of patch memory (128 patches of 8) and timbre memory (64 timbres of
// 256).
inline constexpr std::size_t patch_memory_size = 128 * 8;
inline constexpr std::size_t timbre_memory_size = 64 * 256;

// One MT-32 data set (F0 41 10 16 12), as one of the two readings frames it
// (see `framed_message`).
struct dt1_message {
  std::uint64_t offset = 0;  // of the F0
  std::uint8_t area = 0;
  std::uint8_t middle = 0;
  std::uint8_t low = 0;
  // The data bytes that can land in the device's memory: all of them, or
  // the first `captured_data` where the message is longer, since no address
  // reaches further into an area. Valid until the reader's next message.
  byte_span data;
  // All the data bytes, captured or not.
  std::uint64_t size = 0;
  bool complete = false;  // ended by F7
  // Ended by F7, with a checksum that does not make address, data and
  // checksum a multiple of 128: the device ignores the whole message.
  bool wrong_checksum = false;
  // The ten file bytes from offset 8 on, whatever the framing: past a short
  // message's end they are its checksum, F7 and the next message's bytes.
  // Fewer where the file ends. (For a message that the device's reading
  // alone frames, its first data bytes.)
  byte_span raw_field;

  // Where the data lands, counted from the start of its area.
  std::size_t area_offset() const { return middle * 128u + low; }
};

// Data bytes of one message that the reader keeps: the size of timbre
// memory, the largest area that a reading models.
inline constexpr std::size_t captured_data = timbre_memory_size;
// Raw bytes from a message's offset 8 on that the reader keeps.
inline constexpr std::size_t raw_field_size = 10;

// A kind of oddity in a dump: how many, and where the first one stands.
struct dump_oddity {
  std::uint64_t count = 0;
  std::uint64_t first_offset = 0;

  void add(std::uint64_t offset) {
    if (count++ == 0) first_offset = offset;
  }
};

// What a dump holds besides the data sets the device takes, as the device
// frames its messages, whatever the reading.
struct dump_oddities {
  // The device ignores these; only the classic reading of a raw dump uses
  // their data.
  dump_oddity wrong_checksum;
  // Cut short by the end of the input or broken off by a status byte that
  // is no real-time byte.
  dump_oddity cut_short;
  dump_oddity other_device;  // system exclusive that is no MT-32 data set
  // Addresses the MT-32 does not have, or address bytes that are not 7-bit
  // values: the device ignores such writes, or the part past its memory.
  dump_oddity outside_memory;
  // Real-time bytes (F8 to FF) inside messages, each counted, the first at
  // its own offset: the device acts on them and goes on with the message.
  dump_oddity real_time_bytes;
};

// One F0's message, as each reading frames it. The two differ only where
// the message is not whole: the device takes a message once its F7 has come
// (the checksum is the byte before it), passes over a real-time byte (F8 to
// FF) inside it as if it were not there, and ignores the message when any
// other status byte, or the end of the input, comes first. The classic
// reading takes the data up to the first status byte of any kind, F7 or
// not, and counts a message cut short with all its bytes up to there.
// Both readings start a message at every F0, since a message's data holds
// no F0: they meet the same F0s.
struct framed_message {
  // The data set the device takes: whole, its checksum right, real-time
  // bytes left out. Null when it takes none from this F0.
  const dt1_message* device = nullptr;
  // The classic reading's data set, under reading_rule::classic; null under
  // the device's rule, or where the classic reading frames none.
  const dt1_message* classic = nullptr;
};

// Walks a dump's system-exclusive messages in file order, yielding the MT-32
// data sets as `rule` reads them (the device's, and under the classic rule
// the classic reading's beside it) and counting what else it meets. Every F0
// of the file is looked at: a message's data holds no status byte, so none
// can hide inside one.
//
// The dump is read from `source` in blocks; the reader keeps one block, the
// captured data of the current message and its running checksum, so memory
// is the same for any size of dump. A message may span any number of blocks.
class message_reader {
 public:
  message_reader(byte_source& source, reading_rule rule);

  // The next F0 from which either reading takes a data set, valid until the
  // next call; false at the end of the dump (or once a read of the source
  // failed).
  bool next(framed_message& message, dump_oddities& oddities);

 private:
  // Reads on until `want` bytes from `position_` on are in the buffer or the
  // source ends; moves the bytes from `position_` on to the buffer's first
  // line.
  void fill(std::size_t want);
  // Called when a message's data, from `start` on, runs to the end of the
  // buffer, `count` bytes of it with `sum`: copies what is kept of it, reads
  // on and scans on across blocks up to the status byte that ends it, which
  // `position_` is left at. Returns where the bytes kept of it stand.
  const std::uint8_t* scan_across_blocks(std::size_t start,
                                         std::uint64_t& count,
                                         std::uint64_t& sum);
  // The device's framing of the message whose F0 stands at `position_`,
  // whose header or address holds a real-time byte: the message, or null
  // when the device takes none. `position_` is left where the next message
  // may start.
  const dt1_message* frame_from_start(std::uint64_t offset,
                                      dump_oddities& oddities);
  // The device's framing goes on past the real-time byte at `position_`
  // that the data of the message at `offset` to `address`, `count` bytes
  // of it with `sum` (the address included) kept in `device_data_`, ran up
  // to. The message, or null when the device takes none.
  const dt1_message* frame_on(std::uint64_t offset,
                              std::array<std::uint8_t, 3> address,
                              std::uint64_t count, std::uint64_t sum,
                              dump_oddities& oddities);
  // Scans a message's data from `position_` up to the next status byte or
  // the end of the buffer, `position_` left there: copies into `into` what
  // is kept of it (`copied` bytes so far), and counts and sums it.
  void scan_data(std::uint8_t* into, std::size_t& copied, std::uint64_t& count,
                 std::uint64_t& sum);
  // Passes over the real-time bytes at `position_`, counting each; false at
  // the end of the input.
  bool pass_real_time(dump_oddities& oddities);

  byte_source& source_;
  reading_rule rule_;
  std::unique_ptr<std::uint8_t[]> storage_;
  std::uint8_t* buffer_ = nullptr;  // within storage_, on a cache line
  std::size_t position_ = 0;        // next byte to look at
  std::size_t filled_ = 0;          // bytes in the buffer
  // File offset of the buffer's start: always a multiple of the line size.
  std::uint64_t buffer_offset_ = 0;
  bool source_ended_ = false;
  bool finished_ = false;
  std::unique_ptr<std::uint8_t[]> data_;
  std::array<std::uint8_t, raw_field_size> raw_field_{};
  // Filled in place: a message built elsewhere and copied out costs the
  // walk of a dump of small messages a fifth of its time.
  dt1_message message_;
  // The device's framing where it differs: the data without the real-time
  // bytes.
  std::unique_ptr<std::uint8_t[]> device_data_;
  std::array<std::uint8_t, raw_field_size> device_raw_field_{};
  dt1_message device_message_;
};

// Calls `visit` with each data set to memory area `area` that `rule`
// reads (the classic reading's under the classic rule), in file order, for
// a walk that reads one area and has no use for the oddities.
template <typename Visit>
void for_each_area_message(byte_source& source, reading_rule rule,
                           std::uint8_t area, Visit visit) {
  message_reader reader(source, rule);
  dump_oddities ignored;
  framed_message framed;
  while (reader.next(framed, ignored)) {
    const dt1_message* message =
        rule == reading_rule::classic ? framed.classic : framed.device;
    if (message != nullptr && message->area == area) visit(*message);
  }
}

// The oddities on the diagnostics channel, a line per kind; nothing for a
// clean dump.
void report_oddities(const dump_oddities& oddities, output_channels& out);

// "<level>: N <one or many> (first at offset 0x..)\n".
std::string oddity_line(std::string_view level, const dump_oddity& oddity,
                        std::string_view one, std::string_view many);

// What stands before the offset in an oddity line, which a channel that
// restates offsets looks for.
inline constexpr std::string_view first_offset_marker = "(first at offset ";

// "0x" and the offset in lower-case hex digits.
std::string hex_offset(std::uint64_t offset);

}  // namespace velqora

#endif  // VELQORA_DUMP_MESSAGE_SCAN_H_
