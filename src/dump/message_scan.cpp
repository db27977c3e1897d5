#include "dump/message_scan.h"

#include <cstdio>
#include <cstring>

#include "dump/byte_scan.h"
#include "dump/signatures.h"

namespace velqora {
namespace {

constexpr std::uint8_t start_of_exclusive = 0xF0;
constexpr std::uint8_t end_of_exclusive = 0xF7;
constexpr std::size_t patch_memory_size = 128 * 8;
constexpr std::size_t timbre_memory_size = 64 * 256;

// Areas of the address map besides patch and timbre memory: temporary patch,
// rhythm and timbre settings, the system area, the display and the reset.
bool is_other_known_area(std::uint8_t area) {
  return area == 0x03 || area == 0x04 || area == 0x10 || area == 0x20 ||
         area == 0x7F;
}

void classify_address(const dt1_message& message, dump_oddities& oddities) {
  if (message.area == patch_memory_area || message.area == timbre_memory_area) {
    const std::size_t size = message.area == patch_memory_area
                                 ? patch_memory_size
                                 : timbre_memory_size;
    if (message.area_offset() + message.data.size() > size) {
      oddities.outside_memory.add(message.offset);
    }
  } else if (!is_other_known_area(message.area)) {
    oddities.outside_memory.add(message.offset);
  }
}

}  // namespace

std::optional<dt1_message> message_reader::next(dump_oddities& oddities) {
  const std::uint8_t* const base = dump_.data();
  const std::size_t size = dump_.size();
  while (position_ < size) {
    // In a dump of back-to-back messages the next one starts right here.
    std::size_t at = position_;
    if (base[at] != start_of_exclusive) {
      const void* hit = std::memchr(base + at, start_of_exclusive, size - at);
      if (hit == nullptr) break;
      at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) -
                                    base);
    }
    if (size - at < dump_header.size() ||
        std::memcmp(base + at, dump_header.data(), dump_header.size()) != 0) {
      oddities.other_device.add(at);
      position_ = at + 1;
      continue;
    }
    if (size - at < message_data_offset) {
      oddities.cut_short.add(at);
      break;
    }
    // Scans resume at the status byte that ends a message, unless it is the
    // F7 that belongs to it: any other may start the next message.
    const status_scan scan = scan_to_status(base + at + 5, size - at - 5);
    const std::size_t end = at + 5 + scan.offset;
    if (end < at + message_data_offset) {
      oddities.outside_memory.add(at);
      position_ = end;
      continue;
    }
    dt1_message message;
    message.offset = at;
    message.area = base[at + 5];
    message.middle = base[at + 6];
    message.low = base[at + 7];
    const std::size_t data_start = at + message_data_offset;
    if (end < size && base[end] == end_of_exclusive) {
      message.complete = true;
      position_ = end + 1;
      // The sum runs over address, data and checksum.
      if (end == data_start || scan.sum % 128 != 0) {
        oddities.wrong_checksum.add(at);
      }
      if (end > data_start) {
        message.data = dump_.subspan(data_start, end - 1 - data_start);
      }
    } else {
      message.data = dump_.subspan(data_start, end - data_start);
      oddities.cut_short.add(at);
      position_ = end;
    }
    classify_address(message, oddities);
    return message;
  }
  position_ = size;
  return std::nullopt;
}

std::string oddity_line(std::string_view level, const dump_oddity& oddity,
                        std::string_view one, std::string_view many) {
  char where[48];
  std::snprintf(where, sizeof where, " (first at offset 0x%zx)\n",
                oddity.first_offset);
  return std::string(level) + ": " + std::to_string(oddity.count) + " " +
         std::string(oddity.count == 1 ? one : many) + where;
}

void report_oddities(const dump_oddities& oddities, output_channels& out) {
  struct kind {
    const dump_oddity& oddity;
    std::string_view one;
    std::string_view many;
  };
  const kind kinds[] = {
      {oddities.wrong_checksum, "message has a wrong checksum",
       "messages have a wrong checksum"},
      {oddities.cut_short, "message is cut short", "messages are cut short"},
      {oddities.other_device,
       "system-exclusive message for another device or model was passed over",
       "system-exclusive messages for other devices or models were passed "
       "over"},
      {oddities.outside_memory, "message writes outside the MT-32's memory",
       "messages write outside the MT-32's memory"},
  };
  for (const kind& k : kinds) {
    if (k.oddity.count > 0) {
      out.warn(oddity_line("warning", k.oddity, k.one, k.many));
    }
  }
}

}  // namespace velqora
