#ifndef VELQORA_DUMP_MESSAGE_SCAN_H_
#define VELQORA_DUMP_MESSAGE_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
  bool complete = false;     // ended by F7, so it has a checksum
  bool checksum_ok = false;  // complete, and address + data + checksum = 0

  // Where the data lands in its area's memory, from the start of the area.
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

// Every system-exclusive message of a dump, in one pass: the data sets to
// patch and timbre memory, and what else the dump holds that a user may want
// to know about.
struct dump_survey {
  std::vector<dt1_message> patch_messages;
  std::vector<dt1_message> timbre_messages;

  dump_oddity wrong_checksum;  // data is still used, as the device would not
  dump_oddity cut_short;
  dump_oddity other_device;    // system exclusive not for an MT-32's DT1
  // Addresses the MT-32 does not have, or address bytes that are not 7-bit
  // values: the device ignores such writes.
  dump_oddity outside_memory;
};

dump_survey survey_dump(byte_span dump);

// The survey's oddities on the diagnostics channel, a line per kind; nothing
// for a clean dump.
void report_survey(const dump_survey& survey, output_channels& out);

// "N things <verb> (first at offset 0x..)" as a warning or note line.
std::string oddity_line(std::string_view level, const dump_oddity& oddity,
                        std::string_view one, std::string_view many);

}  // namespace velqora

#endif  // VELQORA_DUMP_MESSAGE_SCAN_H_
