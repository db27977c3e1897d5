#include "carriers/midi_track.h"

#include <algorithm>
#include <string>

#include "dump/signatures.h"

namespace velqora {
namespace {

constexpr std::uint8_t meta_event = 0xFF;
constexpr std::uint8_t end_of_track = 0x2F;

enum class number_read { ok, cut, too_long };

// Walks one track's events. Every fault ends the walk: past a damaged event
// nothing tells where the next one starts.
class track_reader {
 public:
  track_reader(byte_span file, track_extent track, send_sink& out)
      : file_(file), track_(track), out_(out), position_(track.begin) {}

  std::optional<carrier_damage> read() {
    while (position_ < track_.end) {
      const std::size_t event = position_;
      std::uint32_t delta = 0;
      if (auto damage = read_number(event, delta, "a delta time")) {
        return damage;
      }
      tick_ += delta;
      if (position_ >= track_.end) return ends_inside(event);
      auto damage = read_event(event);
      if (damage || ended_) return damage;
    }
    return fault(track_.end, "has no end-of-track event");
  }

 private:
  // A variable-length quantity: 7 bits a byte, the top bit set on all but
  // the last; a number takes at most 4 bytes.
  number_read read_number(std::uint32_t& value) {
    value = 0;
    for (int length = 0; length < 4; ++length) {
      if (position_ >= track_.end) return number_read::cut;
      const std::uint8_t byte = file_[position_++];
      value = (value << 7) | (byte & 0x7Fu);
      if ((byte & 0x80) == 0) return number_read::ok;
    }
    return number_read::too_long;
  }

  // The number of the event at `event`, or the damage that keeps it from
  // being read: the track ends inside it, or it runs past four bytes.
  std::optional<carrier_damage> read_number(std::size_t event,
                                            std::uint32_t& value,
                                            std::string_view what) {
    switch (read_number(value)) {
      case number_read::cut:
        return ends_inside(event);
      case number_read::too_long: {
        std::string text = "has ";
        text.append(what).append(" longer than 4 bytes");
        return fault(event, text);
      }
      case number_read::ok:
        break;
    }
    return std::nullopt;
  }

  std::optional<carrier_damage> read_event(std::size_t event) {
    std::uint8_t status = file_[position_];
    if (status < 0x80) {
      // Running status: the data bytes follow the last channel status.
      if (running_status_ == 0) {
        return fault(position_, "has a data byte where an event should start");
      }
      status = running_status_;
    } else {
      ++position_;
    }
    if (status < start_of_exclusive) {
      // A channel event inside an unfinished message: the device receives
      // its status byte there, which breaks the message off, so the stream
      // holds that byte too. (Running status is cancelled by the message,
      // so the byte is in the file.)
      if (open_message_) begin_send({position_ - 1, 1});
      open_message_ = false;
      running_status_ = status;
      const std::size_t length = (status & 0xE0) == 0xC0 ? 1 : 2;
      return skip(event, length);
    }
    running_status_ = 0;
    if (status == start_of_exclusive || status == end_of_exclusive) {
      return read_exclusive(event, status);
    }
    open_message_ = false;
    if (status == meta_event) return read_meta(event);
    // System common and real-time bytes have no place in a file: their
    // lengths are not written, so the walk cannot go on past one.
    return fault(position_ - 1, "has an event of unknown kind (status " +
                                    hex_byte(status) + ")");
  }

  std::optional<carrier_damage> read_exclusive(std::size_t event,
                                               std::uint8_t status) {
    const std::size_t status_at = position_ - 1;
    std::uint32_t length = 0;
    if (auto damage = read_number(event, length, "an event length")) {
      return damage;
    }
    const std::size_t available =
        std::min<std::size_t>(length, track_.end - position_);
    const file_run bytes{position_, available};
    const bool ends_message =
        available > 0 && file_[position_ + available - 1] == end_of_exclusive;
    if (status == start_of_exclusive) {
      // The stream's F0 is the event's own status byte.
      begin_send({status_at, 1});
      add_run(bytes);
      open_message_ = !ends_message;
    } else if (open_message_) {
      add_run(bytes);
      open_message_ = !ends_message;
    } else {
      begin_send(bytes);
    }
    if (available < length) return ends_inside(event);
    position_ += length;
    return std::nullopt;
  }

  std::optional<carrier_damage> read_meta(std::size_t event) {
    if (position_ >= track_.end) return ends_inside(event);
    const std::uint8_t type = file_[position_++];
    std::uint32_t length = 0;
    if (auto damage = read_number(event, length, "an event length")) {
      return damage;
    }
    if (auto damage = skip(event, length)) return damage;
    ended_ = type == end_of_track;
    return std::nullopt;
  }

  std::optional<carrier_damage> skip(std::size_t event, std::size_t length) {
    if (track_.end - position_ < length) return ends_inside(event);
    position_ += length;
    return std::nullopt;
  }

  void begin_send(file_run run) { out_.begin_send(tick_, track_.number, run); }

  void add_run(file_run run) {
    if (run.size > 0) out_.add_run(run);
  }

  carrier_damage fault(std::size_t offset, const std::string& what) const {
    return {offset, "track " + std::to_string(track_.number) + " " + what};
  }

  carrier_damage ends_inside(std::size_t event) const {
    if (track_.end == file_.size()) {
      return {event, "the file ends inside an event"};
    }
    return fault(event, "ends inside an event");
  }

  byte_span file_;
  track_extent track_;
  send_sink& out_;
  std::size_t position_;
  std::uint64_t tick_ = 0;
  std::uint8_t running_status_ = 0;  // 0: none
  bool open_message_ = false;        // an F0 message awaits its F7
  bool ended_ = false;               // end-of-track met
};

}  // namespace

std::optional<carrier_damage> read_track(byte_span file, track_extent track,
                                         send_sink& out) {
  return track_reader(file, track, out).read();
}

}  // namespace velqora
