#include "dump/message_scan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dump/signatures.h"

namespace velqora {
namespace {

constexpr std::uint8_t end_of_exclusive = 0xF7;
constexpr std::size_t patch_memory_size = 128 * 8;
constexpr std::size_t timbre_memory_size = 64 * 256;

bool is_status(std::uint8_t byte) { return byte >= 0x80; }

// The first status byte at or after `from`, or the end of the dump.
std::size_t next_status(byte_span dump, std::size_t from) {
  const auto start = dump.begin() + static_cast<std::ptrdiff_t>(from);
  return static_cast<std::size_t>(
      std::find_if(start, dump.end(), is_status) - dump.begin());
}

// Areas of the MT-32's address map that a dump may write besides patch and
// timbre memory: temporary patch, rhythm and timbre settings, the system
// area, the display and the reset.
bool is_other_known_area(std::uint8_t area) {
  return area == 0x03 || area == 0x04 || area == 0x10 || area == 0x20 ||
         area == 0x7F;
}

std::size_t area_size(std::uint8_t area) {
  return area == patch_memory_area ? patch_memory_size : timbre_memory_size;
}

// Frames the data set whose F0 is at `at`. Returns where the scan goes on:
// after the F7, or at the status byte that cut the message short, which may
// start the next message.
std::size_t take_message(byte_span dump, std::size_t at, dump_survey& survey) {
  if (dump.size() < at + message_data_offset) {
    survey.cut_short.add(at);
    return dump.size();
  }
  const std::size_t address_end = next_status(dump, at + 5);
  if (address_end < at + message_data_offset) {
    // Address bytes that are not 7-bit values: the device ignores it.
    survey.outside_memory.add(at);
    return address_end;
  }
  dt1_message message;
  message.offset = at;
  message.area = dump[at + 5];
  message.middle = dump[at + 6];
  message.low = dump[at + 7];
  const std::size_t data_start = at + message_data_offset;
  const std::size_t end = next_status(dump, data_start);
  std::size_t resume = end;
  if (end < dump.size() && dump[end] == end_of_exclusive) {
    message.complete = true;
    resume = end + 1;
    if (end > data_start) {
      message.data = dump.subspan(data_start, end - 1 - data_start);
      unsigned sum = message.area + message.middle + message.low + dump[end - 1];
      for (std::uint8_t byte : message.data) sum += byte;
      message.checksum_ok = sum % 128 == 0;
    }
    if (!message.checksum_ok) survey.wrong_checksum.add(at);
  } else {
    message.data = dump.subspan(data_start, end - data_start);
    survey.cut_short.add(at);
  }

  if (message.area == patch_memory_area || message.area == timbre_memory_area) {
    if (message.area_offset() + message.data.size() >
        area_size(message.area)) {
      survey.outside_memory.add(at);
    }
    auto& list = message.area == patch_memory_area ? survey.patch_messages
                                                   : survey.timbre_messages;
    list.push_back(message);
  } else if (!is_other_known_area(message.area)) {
    survey.outside_memory.add(at);
  }
  return resume;
}

}  // namespace

dump_survey survey_dump(byte_span dump) {
  dump_survey survey;
  const std::uint8_t* const base = dump.data();
  std::size_t p = 0;
  while (p < dump.size()) {
    const void* hit = std::memchr(base + p, 0xF0, dump.size() - p);
    if (hit == nullptr) break;
    const std::size_t at =
        static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - base);
    const bool mt32_data_set =
        dump.size() - at >= dump_header.size() &&
        std::memcmp(base + at, dump_header.data(), dump_header.size()) == 0;
    if (mt32_data_set) {
      p = take_message(dump, at, survey);
    } else {
      survey.other_device.add(at);
      p = at + 1;
    }
  }
  return survey;
}

std::string oddity_line(std::string_view level, const dump_oddity& oddity,
                        std::string_view one, std::string_view many) {
  char where[48];
  std::snprintf(where, sizeof where, " (first at offset 0x%zx)\n",
                oddity.first_offset);
  return std::string(level) + ": " + std::to_string(oddity.count) + " " +
         std::string(oddity.count == 1 ? one : many) + where;
}

void report_survey(const dump_survey& survey, output_channels& out) {
  struct kind {
    const dump_oddity& oddity;
    std::string_view one;
    std::string_view many;
  };
  const kind kinds[] = {
      {survey.wrong_checksum, "message has a wrong checksum",
       "messages have a wrong checksum"},
      {survey.cut_short, "message is cut short", "messages are cut short"},
      {survey.other_device,
       "system-exclusive message for another device or model was passed over",
       "system-exclusive messages for other devices or models were passed "
       "over"},
      {survey.outside_memory, "message writes outside the MT-32's memory",
       "messages write outside the MT-32's memory"},
  };
  for (const kind& k : kinds) {
    if (k.oddity.count > 0) {
      out.warn(oddity_line("warning", k.oddity, k.one, k.many));
    }
  }
}

}  // namespace velqora
