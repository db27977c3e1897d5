#include "carriers/xmidi_events.h"

#include <algorithm>

#include "dump/signatures.h"

namespace velqora {
namespace {

constexpr std::uint8_t meta_event = 0xFF;
constexpr std::uint8_t end_of_track = 0x2F;

// Walks the events of one EVNT chunk. Every fault but a controller's ends
// the walk: past a damaged event nothing tells where the next one starts.
class event_reader {
 public:
  event_reader(byte_span file, std::size_t begin, std::size_t end,
               carried_messages& out, miles_controllers& controllers)
      : file_(file),
        end_(end),
        position_(begin),
        out_(out),
        controllers_(controllers) {}

  std::optional<song_fault> read() {
    while (!ended_ && position_ < end_ && !stopped_) read_event();
    if (!ended_ && !stopped_) note(end_, "has no end-of-track event");
    return std::move(first_fault_);
  }

 private:
  void read_event() {
    const std::size_t event = position_;
    // The interval, any number of bytes below 80, is passed over: what a
    // song sends is read in order, not timed.
    while (position_ < end_ && file_[position_] < 0x80) ++position_;
    if (position_ == end_) return stop(event, "ends inside an event");
    const std::size_t status_at = position_;
    const std::uint8_t status = file_[position_++];
    if (status < start_of_exclusive)
      return read_channel(event, status, status_at);
    if (status == start_of_exclusive || status == end_of_exclusive) {
      std::uint32_t length = 0;
      if (!read_number(event, length, "an event length")) return;
      const std::size_t available =
          std::min<std::size_t>(length, end_ - position_);
      if (status == start_of_exclusive) out_.add_file_bytes(status_at, 1);
      out_.add_file_bytes(position_, available);
      if (status == start_of_exclusive || open_message_) {
        open_message_ = available == 0 ||
                        file_[position_ + available - 1] != end_of_exclusive;
      }
      if (available < length) return stop(event, "ends inside an event");
      position_ += length;
      return;
    }
    if (status == meta_event) {
      if (position_ == end_) return stop(event, "ends inside an event");
      const std::uint8_t type = file_[position_++];
      std::uint32_t length = 0;
      if (!read_number(event, length, "an event length")) return;
      if (end_ - position_ < length) return stop(event, "ends inside an event");
      position_ += length;
      ended_ = type == end_of_track;
      return;
    }
    // System common and real-time bytes have no place in a song: their
    // lengths are not written, so the walk cannot go on past one.
    stop(status_at,
         "has an event of unknown kind (status " + hex_byte(status) + ")");
  }

  void read_channel(std::size_t event, std::uint8_t status,
                    std::size_t status_at) {
    // Inside an unfinished message the device receives this status byte,
    // which breaks the message off: the stream holds it too.
    if (open_message_) out_.add_file_bytes(status_at, 1);
    open_message_ = false;
    const std::size_t length = (status & 0xE0) == 0xC0 ? 1 : 2;
    if (end_ - position_ < length) return stop(event, "ends inside an event");
    for (std::size_t i = 0; i < length; ++i) {
      // No running status: every event has its own status byte, so one
      // here means the event before it was cut.
      if (file_[position_ + i] >= 0x80) {
        return stop(status_at,
                    "has a channel event cut short by a status byte");
      }
    }
    const std::uint8_t first = file_[position_];
    const std::uint8_t second = length == 2 ? file_[position_ + 1] : 0;
    position_ += length;
    if ((status & 0xF0) == 0x90) {
      std::uint32_t duration = 0;
      read_number(event, duration, "a note duration");
    } else if ((status & 0xF0) == 0xB0 && miles_controllers::takes(first)) {
      if (auto fault = controllers_.control(first, second, status_at, out_)) {
        note(status_at, std::move(*fault));
      }
    }
  }

  // A variable-length quantity of at most 4 bytes; false, with the walk
  // stopped, when it cannot be read.
  bool read_number(std::size_t event, std::uint32_t& value,
                   const std::string& what) {
    value = 0;
    for (int length = 0; length < 4; ++length) {
      if (position_ >= end_) {
        stop(event, "ends inside an event");
        return false;
      }
      const std::uint8_t byte = file_[position_++];
      value = (value << 7) | (byte & 0x7Fu);
      if ((byte & 0x80) == 0) return true;
    }
    stop(event, "has " + what + " longer than 4 bytes");
    return false;
  }

  // Faults come in file order, so the first is the one kept.
  void note(std::size_t offset, std::string what) {
    if (!first_fault_) first_fault_ = song_fault{offset, std::move(what)};
  }

  void stop(std::size_t offset, std::string what) {
    note(offset, std::move(what));
    stopped_ = true;
  }

  byte_span file_;
  std::size_t end_;
  std::size_t position_;
  carried_messages& out_;
  miles_controllers& controllers_;
  bool open_message_ = false;  // an F0 message awaits its F7
  std::optional<song_fault> first_fault_;
  bool ended_ = false;
  bool stopped_ = false;
};

}  // namespace

std::optional<song_fault> read_xmidi_events(byte_span file, std::size_t begin,
                                            std::size_t end,
                                            carried_messages& out,
                                            miles_controllers& controllers) {
  return event_reader(file, begin, end, out, controllers).read();
}

}  // namespace velqora
