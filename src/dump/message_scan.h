#ifndef VELQORA_DUMP_MESSAGE_SCAN_H_
#define VELQORA_DUMP_MESSAGE_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dump/output_channels.h"
#include "dump/timbre_name.h"

namespace velqora {

// Address high bytes of the MT-32's memory areas.
inline constexpr std::uint8_t patch_memory_area = 0x05;
inline constexpr std::uint8_t timbre_memory_area = 0x08;

// One MT-32 data set (F0 41 10 16 12) as the device frames it: the data runs
// from offset 8 up to the first status byte. When that byte is F7 the byte
// before it is the checksum; any other status byte, or the end of the file,
// cuts the message short and all its bytes up to there are data.
struct dt1_message {
  std::size_t offset = 0;  // of the F0
  std::uint8_t area = 0;
  std::uint8_t middle = 0;
  std::uint8_t low = 0;
  byte_span data;
  bool complete = false;  // ended by F7

  // Where the data lands, counted from the start of its area.
  std::size_t area_offset() const { return middle * 128u + low; }
};

// A kind of oddity in a dump: how many, and where the first one stands.
struct dump_oddity {
  std::size_t count = 0;
  std::size_t first_offset = 0;

  void add(std::size_t offset) {
    if (count++ == 0) first_offset = offset;
  }
};

struct dump_oddities {
  dump_oddity wrong_checksum;  // the data is still used
  dump_oddity cut_short;
  dump_oddity other_device;  // system exclusive that is no MT-32 data set
  // Addresses the MT-32 does not have, or address bytes that are not 7-bit
  // values: the device ignores such writes, or the part past its memory.
  dump_oddity outside_memory;
};

// Walks a dump's system-exclusive messages in file order, yielding the MT-32
// data sets and counting what else it meets. Every F0 of the file is looked
// at: a message's data holds no status byte, so none can hide inside one.
class message_reader {
 public:
  explicit message_reader(byte_span dump) : dump_(dump) {}

  // The next data set, or nothing at the end of the dump.
  std::optional<dt1_message> next(dump_oddities& oddities);

 private:
  byte_span dump_;
  std::size_t position_ = 0;
};

// Calls `visit` with each data set to memory area `area`, in file order,
// for a walk that reads one area and has no use for the oddities.
template <typename Visit>
void for_each_area_message(byte_span dump, std::uint8_t area, Visit visit) {
  message_reader reader(dump);
  dump_oddities ignored;
  while (const auto message = reader.next(ignored)) {
    if (message->area == area) visit(*message);
  }
}

// The oddities on the diagnostics channel, a line per kind; nothing for a
// clean dump.
void report_oddities(const dump_oddities& oddities, output_channels& out);

// "<level>: N <one or many> (first at offset 0x..)\n".
std::string oddity_line(std::string_view level, const dump_oddity& oddity,
                        std::string_view one, std::string_view many);

}  // namespace velqora

#endif  // VELQORA_DUMP_MESSAGE_SCAN_H_
