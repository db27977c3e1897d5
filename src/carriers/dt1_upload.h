#ifndef VELQORA_CARRIERS_DT1_UPLOAD_H_
#define VELQORA_CARRIERS_DT1_UPLOAD_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "carriers/carried_messages.h"
#include "dump/signatures.h"
#include "dump/timbre_name.h"

namespace velqora {

// Makes the DT1 messages a game's driver sends from stored bytes (a patch
// resource, a driver's data) into a carried stream, each with its checksum
// and an origin at the offset of its bytes in the file (`base` plus their
// place in `data`).
class dt1_upload {
 public:
  dt1_upload(byte_span data, std::size_t base, carried_messages& out)
      : data_(data), base_(base), out_(out) {}

  // One data set of `size` bytes at `from`, to address hi mid lo.
  void send(std::size_t from, std::size_t size, std::uint8_t high,
            std::uint8_t middle, std::uint8_t low) {
    std::vector<std::uint8_t> message(dump_header.begin(), dump_header.end());
    message.insert(message.end(), {high, middle, low});
    unsigned sum = high + middle + low;
    for (const std::uint8_t stored : data_.subspan(from, size)) {
      // The driver sends the bytes as stored, but a byte with its top bit set
      // would stand as a status byte in the stream and end the message there
      // for the framing that reads it. The device keeps 7-bit values only,
      // so the low seven bits are what such a byte can set.
      const auto value = static_cast<std::uint8_t>(stored & 0x7F);
      message.push_back(value);
      sum += value;
    }
    message.push_back(static_cast<std::uint8_t>((128 - sum % 128) % 128));
    message.push_back(end_of_exclusive);
    // The frame stands for the stored bytes' start, and so does their first.
    const auto frame = std::span<const std::uint8_t>(message).first(8);
    out_.add_made_bytes(frame, base_ + from);
    out_.add_made_bytes(std::span<const std::uint8_t>(message).subspan(8),
                        base_ + from);
  }

 private:
  byte_span data_;
  std::size_t base_;
  carried_messages& out_;
};

}  // namespace velqora

#endif  // VELQORA_CARRIERS_DT1_UPLOAD_H_
