#include "dump/message_scan.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>

#include "dump/byte_scan.h"
#include "dump/signatures.h"

namespace velqora {
namespace {

// Bytes asked of the source at a time. Fuzz builds set a small size (see
// CMakeLists.txt): each reading of an input then takes no large allocation,
// which the sanitizer makes costly, and block borders fall within small
// inputs too. Any size of one or more is read alike: `fill` is asked for at
// most `message_lookahead` bytes from a place within the buffer's first
// line, and the buffer has room for them past that line.
#ifdef VELQORA_READ_BLOCK_SIZE
constexpr std::size_t read_block_size = VELQORA_READ_BLOCK_SIZE;
#else
constexpr std::size_t read_block_size = 256 * 1024;
#endif
static_assert(read_block_size >= 1);
// Bytes from an F0 on that are looked at before its data is scanned: the
// header, the address and the raw field.
constexpr std::size_t message_lookahead = message_data_offset + raw_field_size;
// Bytes of a cache line: the buffer starts on one, and every byte keeps its
// offset's place within a line (see `fill`).
constexpr std::size_t line_size = 64;
constexpr std::size_t buffer_size =
    line_size + read_block_size + message_lookahead;
// One byte more than the data that can land in memory: the last may be the
// checksum.
constexpr std::size_t data_size = captured_data + 1;

// The system real-time bytes (clock, start, stop, active sensing...): a
// device acts on one at once, wherever it comes, and a message it stands in
// goes on past it.
constexpr bool is_real_time(std::uint8_t byte) { return byte >= 0xF8; }

// Whether a real-time byte stands among the first `size` bytes of a
// message, its F0 included. Asked of every message: the usual eight bytes
// are looked at as one word, in which a byte of F8 or more is one whose top
// five bits are all set.
bool holds_real_time(const std::uint8_t* bytes, std::size_t size) {
  if (size == 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    constexpr std::uint64_t top_five = 0xF8F8F8F8F8F8F8F8ULL;
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    // Zero in the bytes whose top five bits are all set.
    const std::uint64_t unset = ~word & top_five;
    return ((unset - ones) & ~unset & highs) != 0;
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (is_real_time(bytes[i])) return true;
  }
  return false;
}

// Areas of the address map besides patch and timbre memory: temporary patch,
// rhythm and timbre settings, the system area, the display and the reset.
bool is_other_known_area(std::uint8_t area) {
  return area == rhythm_setup_area || area == 0x04 || area == system_area ||
         area == 0x20 || area == 0x7F;
}

void classify_address(const dt1_message& message, dump_oddities& oddities) {
  if (message.area == patch_memory_area || message.area == timbre_memory_area) {
    const std::size_t size = message.area == patch_memory_area
                                 ? patch_memory_size
                                 : timbre_memory_size;
    if (message.area_offset() + message.size > size) {
      oddities.outside_memory.add(message.offset);
    }
  } else if (!is_other_known_area(message.area)) {
    oddities.outside_memory.add(message.offset);
  }
}

// Not cleared where the library allows: only the pages that a dump's bytes
// reach are touched, so a small dump costs a few pages. (The WebAssembly
// build's library predates make_unique_for_overwrite.)
std::unique_ptr<std::uint8_t[]> uncleared_bytes(std::size_t size) {
#ifdef __cpp_lib_smart_ptr_for_overwrite
  return std::make_unique_for_overwrite<std::uint8_t[]>(size);
#else
  return std::make_unique<std::uint8_t[]>(size);
#endif
}

}  // namespace

message_reader::message_reader(byte_source& source, reading_rule rule)
    : source_(source),
      rule_(rule),
      storage_(uncleared_bytes(buffer_size + line_size)),
      data_(uncleared_bytes(data_size)),
      device_data_(uncleared_bytes(data_size)) {
  const auto address = reinterpret_cast<std::uintptr_t>(storage_.get());
  buffer_ = storage_.get() + (line_size - address % line_size) % line_size;
}

void message_reader::fill(std::size_t want) {
  // The bytes kept move to the buffer's first line, to the place their
  // offset has within a line, and the bytes read after them follow: a read
  // then lands as aligned as the file position it reads from. The system's
  // copy into a buffer out of line with the file runs a fifth slower, and
  // that copy is most of the time of a large dump.
  if (position_ >= line_size) {
    const std::size_t to = position_ % line_size;
    // Most often nothing is kept: a message's data was scanned to the end.
    if (position_ < filled_) {
      std::copy(buffer_ + static_cast<std::ptrdiff_t>(position_),
                buffer_ + static_cast<std::ptrdiff_t>(filled_),
                buffer_ + static_cast<std::ptrdiff_t>(to));
    }
    buffer_offset_ += position_ - to;
    filled_ -= position_ - to;
    position_ = to;
  }
  while (filled_ - position_ < want && !source_ended_) {
    const std::size_t got =
        source_.read(std::span(buffer_ + filled_, buffer_size - filled_));
    if (got == 0) {
      source_ended_ = true;
      break;
    }
    filled_ += got;
  }
}

const std::uint8_t* message_reader::scan_across_blocks(std::size_t start,
                                                       std::uint64_t& count,
                                                       std::uint64_t& sum) {
  // What is kept of the data so far is copied out before the buffer is
  // filled anew: one byte more than can land in memory, since the last may
  // be the checksum.
  std::size_t copied =
      static_cast<std::size_t>(std::min<std::uint64_t>(count, data_size));
  std::copy_n(buffer_ + static_cast<std::ptrdiff_t>(start), copied,
              data_.get());
  for (;;) {
    fill(1);
    if (position_ == filled_) break;
    scan_data(data_.get(), copied, count, sum);
    if (position_ < filled_) break;
  }
  return data_.get();
}

void message_reader::scan_data(std::uint8_t* into, std::size_t& copied,
                               std::uint64_t& count, std::uint64_t& sum) {
  const std::uint8_t* from = buffer_ + position_;
  const status_scan scan = scan_to_status(from, filled_ - position_);
  if (copied < data_size) {
    const auto more = static_cast<std::size_t>(
        std::min<std::uint64_t>(scan.offset, data_size - copied));
    std::copy_n(from, more, into + static_cast<std::ptrdiff_t>(copied));
    copied += more;
  }
  count += scan.offset;
  sum += scan.sum;
  position_ += scan.offset;
}

bool message_reader::pass_real_time(dump_oddities& oddities) {
  for (;;) {
    if (position_ == filled_) {
      fill(1);
      if (position_ == filled_) return false;
    }
    if (!is_real_time(buffer_[position_])) return true;
    oddities.real_time_bytes.add(buffer_offset_ + position_);
    ++position_;
  }
}

const dt1_message* message_reader::frame_on(std::uint64_t offset,
                                            std::array<std::uint8_t, 3> address,
                                            std::uint64_t count,
                                            std::uint64_t sum,
                                            dump_oddities& oddities) {
  auto copied =
      static_cast<std::size_t>(std::min<std::uint64_t>(count, data_size));
  bool ended = false;
  for (;;) {
    if (!pass_real_time(oddities)) {
      ended = true;
      break;
    }
    scan_data(device_data_.get(), copied, count, sum);
    if (position_ < filled_ && !is_real_time(buffer_[position_])) break;
  }
  if (ended || buffer_[position_] != end_of_exclusive) {
    oddities.cut_short.add(offset);
    return nullptr;
  }
  ++position_;
  if (count == 0 || sum % 128 != 0) {
    oddities.wrong_checksum.add(offset);
    return nullptr;
  }
  dt1_message& message = device_message_;
  message.offset = offset;
  message.area = address[0];
  message.middle = address[1];
  message.low = address[2];
  message.size = count - 1;
  message.data = byte_span(device_data_.get(),
                           static_cast<std::size_t>(std::min<std::uint64_t>(
                               message.size, captured_data)));
  message.complete = true;
  message.wrong_checksum = false;
  const std::size_t raw = std::min(raw_field_size, copied);
  std::copy_n(device_data_.get(), raw, device_raw_field_.begin());
  message.raw_field = byte_span(device_raw_field_).first(raw);
  return &message;
}

const dt1_message* message_reader::frame_from_start(std::uint64_t offset,
                                                    dump_oddities& oddities) {
  std::array<std::uint8_t, message_data_offset> head{start_of_exclusive};
  std::size_t got = 1;
  bool ended = false;
  ++position_;
  while (got < message_data_offset) {
    if (!pass_real_time(oddities)) {
      ended = true;
      break;
    }
    const std::uint8_t byte = buffer_[position_];
    if (byte >= 0x80) break;
    head[got++] = byte;
    ++position_;
  }
  // What the fast path says of the same bytes without their real-time ones.
  if (!starts_with_dump_header(byte_span(head).first(got))) {
    oddities.other_device.add(offset);
    return nullptr;
  }
  if (got < message_data_offset) {
    if (ended) {
      oddities.cut_short.add(offset);
    } else {
      oddities.outside_memory.add(offset);
    }
    return nullptr;
  }
  return frame_on(offset, {head[5], head[6], head[7]}, 0,
                  std::uint64_t{head[5]} + head[6] + head[7], oddities);
}

bool message_reader::next(framed_message& framed, dump_oddities& oddities) {
  framed = {};
  while (!finished_) {
    if (position_ == filled_) {
      fill(1);
      if (position_ == filled_) break;
    }
    // In a dump of back-to-back messages the next one starts right here.
    if (buffer_[position_] != start_of_exclusive) {
      const void* hit = std::memchr(buffer_ + position_, start_of_exclusive,
                                    filled_ - position_);
      if (hit == nullptr) {
        position_ = filled_;
        continue;
      }
      position_ = static_cast<std::size_t>(
          static_cast<const std::uint8_t*>(hit) - buffer_);
    }
    // The header, the address and the raw field are looked at in one piece.
    if (filled_ - position_ < message_lookahead) fill(message_lookahead);
    const std::uint8_t* const at = buffer_ + position_;
    const std::size_t available = filled_ - position_;
    const std::uint64_t offset = buffer_offset_ + position_;
    const dt1_message* device = nullptr;
    const dt1_message* classic = nullptr;
    // A real-time byte in the header or the address, which no header byte
    // and no address byte equals: the classic reading frames no data set
    // there, and the device reads on past it. Looked for only where the
    // header or the address is not as it should be, so that the usual
    // message costs nothing more.
    const std::size_t head = std::min(available, message_data_offset);
    std::size_t address_end = dump_header.size();
    bool in_place = false;
    if (!starts_with_dump_header(byte_span(at, available))) {
      if (!holds_real_time(at, head)) {
        oddities.other_device.add(offset);
        ++position_;
        continue;
      }
    } else if (available < message_data_offset) {
      if (!holds_real_time(at, head)) {
        // What is left of the file is this message's start.
        oddities.cut_short.add(offset);
        finished_ = true;
        break;
      }
    } else {
      in_place = true;
      // Scans resume at the status byte that ends a message, unless it is
      // the F7 that belongs to it: any other may start the next message.
      while (address_end < message_data_offset && at[address_end] < 0x80) {
        ++address_end;
      }
    }
    if (in_place && address_end < message_data_offset &&
        !is_real_time(at[address_end])) {
      oddities.outside_memory.add(offset);
      position_ += address_end;
      continue;
    }
    if (!in_place || address_end < message_data_offset) {
      device = frame_from_start(offset, oddities);
    } else {
      dt1_message& message = message_;
      message.offset = offset;
      message.area = at[5];
      message.middle = at[6];
      message.low = at[7];
      // A fixed-size copy, except at the end of the file: a copy of a length
      // known only at run time is a library call per message.
      std::size_t raw = raw_field_size;
      if (available >= message_lookahead) {
        std::memcpy(raw_field_.data(), at + message_data_offset,
                    raw_field_size);
      } else {
        raw = available - message_data_offset;
        std::copy_n(at + message_data_offset, raw, raw_field_.begin());
      }
      message.raw_field = byte_span(raw_field_).first(raw);
      // The sum runs over address, data and checksum. A message within the
      // buffer is scanned and handed out where it stands, with the reader's
      // place kept in locals: the walk of a dump of small messages is a chain
      // from each message's end to the next, and a round trip of the place
      // through memory would lengthen every link.
      std::uint64_t sum = at[5] + at[6] + at[7];
      const std::size_t data_start = position_ + message_data_offset;
      const status_scan scan =
          scan_to_status(buffer_ + data_start, filled_ - data_start);
      std::uint64_t scanned = scan.offset;
      sum += scan.sum;
      const std::uint8_t* data = buffer_ + data_start;
      std::size_t end = data_start + scan.offset;
      if (end == filled_) {
        position_ = end;
        data = scan_across_blocks(data_start, scanned, sum);
        end = position_;
      }
      message.complete = end < filled_ && buffer_[end] == end_of_exclusive;
      message.wrong_checksum = false;
      if (message.complete) {
        position_ = end + 1;
        if (scanned == 0 || sum % 128 != 0) {
          message.wrong_checksum = true;
          oddities.wrong_checksum.add(offset);
        } else {
          device = &message;
        }
        message.size = scanned == 0 ? 0 : scanned - 1;
      } else {
        position_ = end;
        message.size = scanned;
        if (end < filled_ && is_real_time(buffer_[end])) {
          // The device reads on past it, further into the input than the
          // buffer keeps, so what the classic reading took is kept apart
          // first, and is where the device's data begins.
          const auto kept = static_cast<std::size_t>(
              std::min<std::uint64_t>(scanned, data_size));
          if (data != data_.get()) std::copy_n(data, kept, data_.get());
          data = data_.get();
          std::copy_n(data, kept, device_data_.get());
          device = frame_on(offset, {message.area, message.middle, message.low},
                            scanned, sum, oddities);
        } else {
          oddities.cut_short.add(offset);
        }
      }
      message.data =
          byte_span(data, static_cast<std::size_t>(std::min<std::uint64_t>(
                              message.size, captured_data)));
      classic = &message;
    }
    if (device != nullptr) classify_address(*device, oddities);
    framed.device = device;
    if (rule_ == reading_rule::classic) framed.classic = classic;
    if (framed.device != nullptr || framed.classic != nullptr) return true;
  }
  finished_ = true;
  return false;
}

std::string hex_offset(std::uint64_t offset) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%" PRIx64, offset);
  return text;
}

std::string oddity_line(std::string_view level, const dump_oddity& oddity,
                        std::string_view one, std::string_view many) {
  return std::string(level) + ": " + std::to_string(oddity.count) + " " +
         std::string(oddity.count == 1 ? one : many) + " " +
         std::string(first_offset_marker) + hex_offset(oddity.first_offset) +
         ")\n";
}

void report_oddities(const dump_oddities& oddities, output_channels& out) {
  struct kind {
    const dump_oddity& oddity;
    std::string_view one;
    std::string_view many;
  };
  const kind kinds[] = {
      {oddities.wrong_checksum,
       "message has a wrong checksum: the MT-32 ignores it",
       "messages have a wrong checksum: the MT-32 ignores them"},
      {oddities.cut_short, "message is cut short: the MT-32 ignores it",
       "messages are cut short: the MT-32 ignores them"},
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
  // What the device does with them is what it should: worth a note, since
  // the classic reading breaks the message there.
  if (oddities.real_time_bytes.count > 0) {
    out.warn(oddity_line(
        "note", oddities.real_time_bytes,
        "real-time byte inside a message was passed over, as the MT-32 "
        "passes it over",
        "real-time bytes inside messages were passed over, as the MT-32 "
        "passes them over"));
  }
}

}  // namespace velqora
