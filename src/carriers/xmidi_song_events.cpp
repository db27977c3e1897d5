#include "carriers/xmidi_song_events.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "carriers/carried_messages.h"
#include "carriers/miles_mt32_driver.h"
#include "dump/signatures.h"

namespace velqora {
namespace {

constexpr std::uint8_t meta_event = 0xFF;
constexpr std::uint8_t end_of_track = 0x2F;
constexpr std::uint8_t for_loop = 116;
constexpr std::uint8_t next_loop = 117;

class event_player {
 public:
  event_player(byte_span file, std::size_t begin, std::size_t end, song& out)
      : file_(file),
        end_(end),
        position_(begin),
        out_(out),
        driver_(file, out) {}

  std::optional<song_fault> play() {
    while (!ended_ && !fault_ && position_ < end_) play_event();
    if (!fault_ && !ended_)
      fault_ = song_fault{end_, "has no end-of-track event"};
    return std::move(fault_);
  }

 private:
  // A note-off waiting for its tick: when, and in what order of the strikes.
  using due_time = std::pair<std::uint64_t, std::uint64_t>;

  void play_event() {
    const std::size_t event = position_;
    while (position_ < end_ && file_[position_] < 0x80)
      tick_ += file_[position_++];
    if (position_ == end_) return fail(event, "ends inside an event");
    const std::size_t status_at = position_;
    const std::uint8_t status = file_[position_++];
    end_notes(tick_);
    if (status < start_of_exclusive)
      return play_channel(event, status, status_at);
    if (status == start_of_exclusive || status == end_of_exclusive) {
      return play_exclusive(event, status);
    }
    if (status == meta_event) return play_meta(event);
    // System common and real-time bytes have no place in a song: their
    // lengths are not written, so the reading cannot go on past one.
    fail(status_at,
         "has an event of unknown kind (status " + hex_byte(status) + ")");
  }

  void play_channel(std::size_t event, std::uint8_t status,
                    std::size_t status_at) {
    const std::size_t length = (status & 0xE0) == 0xC0 ? 1 : 2;
    if (end_ - position_ < length) return fail(event, "ends inside an event");
    for (std::size_t i = 0; i < length; ++i) {
      if (file_[position_ + i] >= 0x80) {
        return fail(status_at,
                    "has a channel event cut short by a status byte");
      }
    }
    const std::uint8_t first = file_[position_];
    const std::uint8_t second = length == 2 ? file_[position_ + 1] : 0;
    position_ += length;
    const auto command = static_cast<std::uint8_t>(status & 0xF0);
    const std::size_t slot = (status & 0x0F) * 128u + first;
    if (command == 0x90) {
      std::uint32_t duration = 0;
      if (!read_number(event, duration, "a note duration")) return;
      if (second == 0) {
        drop_note_off(slot);
        return driver_.send(tick_,
                            static_cast<std::uint8_t>(0x80 | (status & 0x0F)),
                            first, 0, status_at);
      }
      strike(slot, tick_ + std::max<std::uint32_t>(duration, 1));
    } else if (command == 0x80) {
      drop_note_off(slot);
    } else if (command == 0xB0 && first == for_loop) {
      out_.add_marker(tick_, "loopStart");
    } else if (command == 0xB0 && first == next_loop && second >= 64) {
      out_.add_marker(tick_, "loopEnd");
    }
    driver_.send(tick_, status, first, second, status_at);
  }

  // The note in `slot` (channel * 128 + key) struck now, to end at `end`.
  void strike(std::size_t slot, std::uint64_t end) {
    if (auto& waiting = waiting_[slot]) {
      if (waiting->first < end) return;
      due_.erase(*waiting);
      waiting.reset();
      send_note_off(tick_, slot);
    }
    waiting_[slot] = due_time{end, strikes_++};
    due_.emplace(*waiting_[slot], slot);
  }

  void drop_note_off(std::size_t slot) {
    if (auto& waiting = waiting_[slot]) {
      due_.erase(*waiting);
      waiting.reset();
    }
  }

  // Sends the note-offs due by `tick`, each at its own tick.
  void end_notes(std::uint64_t tick) {
    while (!due_.empty() && due_.begin()->first.first <= tick) {
      const auto [when, slot] = *due_.begin();
      due_.erase(due_.begin());
      waiting_[slot].reset();
      send_note_off(when.first, slot);
    }
  }

  void send_note_off(std::uint64_t tick, std::size_t slot) {
    driver_.send(tick, static_cast<std::uint8_t>(0x80 | slot / 128),
                 static_cast<std::uint8_t>(slot % 128), 0, 0);
  }

  void play_exclusive(std::size_t event, std::uint8_t status) {
    std::uint32_t length = 0;
    if (!read_number(event, length, "an event length")) return;
    if (end_ - position_ < length) return fail(event, "ends inside an event");
    const byte_span bytes = file_.subspan(position_, length);
    position_ += length;
    if (status == start_of_exclusive) {
      // The event's bytes follow its F0, and end with F7 when it is sent.
      // Filled by index: GCC 12 at -O3 warns, wrongly, of reading past the
      // bytes when they are inserted after a list of one.
      const bool ended = !bytes.empty() && bytes.back() == end_of_exclusive;
      std::vector<std::uint8_t> message(bytes.size() + (ended ? 1 : 2),
                                        end_of_exclusive);
      message.front() = start_of_exclusive;
      for (std::size_t i = 0; i < bytes.size(); ++i) message[i + 1] = bytes[i];
      out_.add_sysex(tick_, message);
      return;
    }
    // An escape's bytes go to the device as they stand; only a whole message
    // among them is one the song can hold.
    const bool whole = bytes.size() >= 2 &&
                       bytes.front() == start_of_exclusive &&
                       bytes.back() == end_of_exclusive &&
                       std::none_of(bytes.begin() + 1, bytes.end() - 1,
                                    [](std::uint8_t b) { return b >= 0x80; });
    if (whole) out_.add_sysex(tick_, bytes);
  }

  void play_meta(std::size_t event) {
    if (position_ == end_) return fail(event, "ends inside an event");
    const std::uint8_t type = file_[position_++];
    std::uint32_t length = 0;
    if (!read_number(event, length, "an event length")) return;
    if (end_ - position_ < length) return fail(event, "ends inside an event");
    position_ += length;
    if (type != end_of_track) return;
    ended_ = true;
    out_.end_tick = std::max(out_.end_tick, tick_);
    end_notes(~std::uint64_t{0});
  }

  // A variable-length quantity of at most 4 bytes; false, with the reading
  // stopped, when it cannot be read.
  bool read_number(std::size_t event, std::uint32_t& value,
                   const std::string& what) {
    value = 0;
    for (int length = 0; length < 4; ++length) {
      if (position_ >= end_) {
        fail(event, "ends inside an event");
        return false;
      }
      const std::uint8_t byte = file_[position_++];
      value = (value << 7) | (byte & 0x7Fu);
      if ((byte & 0x80) == 0) return true;
    }
    fail(event, "has " + what + " longer than 4 bytes");
    return false;
  }

  void fail(std::size_t offset, std::string what) {
    if (!fault_) fault_ = song_fault{offset, std::move(what)};
  }

  byte_span file_;
  std::size_t end_;
  std::size_t position_;
  song& out_;
  miles_mt32_driver driver_;
  std::uint64_t tick_ = 0;
  std::uint64_t strikes_ = 0;
  // The note-off waiting for each channel and key (channel * 128 + key),
  // and all of them in the order they fall due.
  std::vector<std::optional<due_time>> waiting_ =
      std::vector<std::optional<due_time>>(16 * 128);
  std::map<due_time, std::size_t> due_;
  std::optional<song_fault> fault_;
  bool ended_ = false;
};

}  // namespace

std::optional<song_fault> play_xmidi_events(byte_span file, std::size_t begin,
                                            std::size_t end, song& out) {
  return event_player(file, begin, end, out).play();
}

}  // namespace velqora
