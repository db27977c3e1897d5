/*
 * Checks songs in memory and the MIDI files written from them, and reports the first fault in
 * words, or nothing. song_entry_fault walks one song's events in order, while song_file_fault
 * parses a whole file into tracks first and then compares these with the song event by event. The
 * inner checks return phrases without a subject, which their callers complete with the event,
 * track or channel concerned. checking_sink turns a fault into a message and an abort, which the
 * fuzzer records as a crash.
 */
#include "song_checks.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace velqora::fuzzing {
namespace {

constexpr std::uint8_t start_of_exclusive = 0xF0;
constexpr std::uint8_t end_of_exclusive = 0xF7;
constexpr std::uint8_t meta_event = 0xFF;

std::string at_event(std::size_t index, const std::string& what) {
  return "event " + std::to_string(index) + " " + what;
}

// Holds for status bytes 80 to EF, which both callers make sure of first. The mask picks out C0 to
// DF, program change and channel pressure, with one data byte: D5 & E0 is C0, so 2; 95 & E0 is 80,
// so 3.
std::size_t channel_message_size(std::uint8_t status) {
  return (status & 0xE0) == 0xC0 ? 2 : 3;
}

bool data_bytes(byte_span bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](std::uint8_t b) { return b < 0x80; });
}

// The order of the tests matters: each makes the next one's indexing valid, from the empty test
// before bytes[0] to the size test before the data bytes are read.
std::optional<std::string> message_fault(const song_event& event,
                                         byte_span bytes,
                                         const song_rules& rules) {
  switch (event.what) {
    case song_event::kind::channel:
      if (bytes.empty() || bytes[0] < 0x80 || bytes[0] >= start_of_exclusive) {
        return "is a channel message without a channel status byte";
      }
      if (bytes.size() != channel_message_size(bytes[0])) {
        return "is a channel message of the wrong size";
      }
      if (!data_bytes(bytes.subspan(1))) {
        return "is a channel message with a status byte among its data";
      }
      // Asked last, so that the predicate gets a whole message and may read its status and first
      // data byte without a size check.
      if (rules.withheld != nullptr && rules.withheld(bytes)) {
        return "is a message the driver never sends";
      }
      return std::nullopt;
    case song_event::kind::sysex:
      // The size test also keeps front() and back() off an empty span. Bytes between F0 and F7 are
      // not looked at here.
      if (bytes.size() < 2 || bytes.front() != start_of_exclusive ||
          bytes.back() != end_of_exclusive) {
        return "is a SysEx message that does not run from F0 to F7";
      }
      // A DT1 message without data is F0 41, device, 16 12, three address bytes, checksum and F7:
      // 10 bytes, as in F0 41 10 16 12 03 00 00 7D F7. One data byte makes 11, which passes. The
      // lower bound of 5 lets bytes[4] be read, and the device byte may have any value.
      if (bytes.size() <= 10 && bytes.size() >= 5 && bytes[1] == 0x41 &&
          bytes[3] == 0x16 && bytes[4] == 0x12) {
        return "is a DT1 write without data";
      }
      return std::nullopt;
    case song_event::kind::marker: {
      const std::string_view text(reinterpret_cast<const char*>(bytes.data()),
                                  bytes.size());
      if (rules.loop_markers_only && text != "loopStart" && text != "loopEnd") {
        return "is a marker that is no loop point";
      }
      return std::nullopt;
    }
    case song_event::kind::tempo:
      if (!rules.tempo_events) return "is a tempo event";
      if (bytes.size() != 3) return "is a tempo event not of three bytes";
      return std::nullopt;
  }
  // Reached when the kind is none of the enumerators; the switch has no default.
  return "is of no kind";
}

// The notes still sounding, by channel and key.
class sounding_notes {
 public:
  // Needs a message that message_fault has passed: data bytes below 80 keep the index within the
  // array, at most 15 * 128 + 127 = 2047. There is one flag for a key, not a count, so a key
  // struck twice is silenced by one note-off.
  void send(byte_span message) {
    const std::uint8_t command = message[0] & 0xF0;
    const std::size_t channel = message[0] & 0x0F;
    // A note-on of velocity 0 is a note-off, so it fails this test and clears the flag in the next
    // branch.
    if (command == 0x90 && message[2] != 0) {
      on_[channel * 128 + message[1]] = true;
      struck_ = true;
    } else if (command == 0x80 || command == 0x90) {
      on_[channel * 128 + message[1]] = false;
    } else if (command == 0xB0 && (message[1] == 120 || (message[1] >= 123))) {
      // Controllers 121 and 122 do not come here, as they end no notes. For channel nibble 9 this
      // clears flags 1152 to 1279.
      std::fill_n(on_.begin() + channel * 128, 128, false);
    }
  }
  // Stays true once a note has been struck, while any() turns false again when the last one ends.
  bool struck() const { return struck_; }
  bool any() const {
    return std::find(on_.begin(), on_.end(), true) != on_.end();
  }

 private:
  std::array<bool, 16 * 128> on_{};
  bool struck_ = false;
};

}  // namespace

// A damaged entry's events are held to the same rules as a whole song's. Division, starting tempo,
// the presence of a note and silence at the end are asked of music alone.
std::optional<std::string> song_entry_fault(const song_entry& entry,
                                            const song_rules& rules) {
  if (rules.named && (entry.name.empty() || entry.source.empty())) {
    return "the song has no name or no source";
  }
  if (entry.what == song_entry::outcome::damaged) {
    const std::string& reason = entry.reason;
    if (reason.empty()) return "a damaged song has no reason";
    if (reason.front() >= 'A' && reason.front() <= 'Z') {
      return "the reason starts with a capital: " + reason;
    }
    if (reason.back() == '.') return "the reason ends with a period: " + reason;
  }
  const song& music = entry.music;
  if (entry.what == song_entry::outcome::music) {
    if (music.division == 0) return "the song's division is 0";
    if (rules.division != 0 && music.division != rules.division) {
      return "the song's division is " + std::to_string(music.division);
    }
    if (rules.tempo != 0 && music.tempo != rules.tempo) {
      return "the song's tempo is " + std::to_string(music.tempo);
    }
  }
  std::uint64_t tick = 0;
  sounding_notes notes;
  for (std::size_t i = 0; i < music.events.size(); ++i) {
    const song_event& event = music.events[i];
    if (event.tick < tick) return at_event(i, "goes back in time");
    tick = event.tick;
    // Must come before the event's bytes are read. The sum is taken in 64 bits, since in 32 bits
    // 0xFFFFFFF0 + 0x20 would wrap to 0x10 and pass.
    if (std::uint64_t{event.offset} + event.size > music.data.size()) {
      return at_event(i, "lies outside the song's data");
    }
    const byte_span bytes = music.bytes(event);
    if (auto fault = message_fault(event, bytes, rules)) {
      return at_event(i, *fault);
    }
    if (event.what == song_event::kind::channel) notes.send(bytes);
  }
  // Here tick is the last event's, or 0 for a song without events; an end at that same tick is
  // allowed.
  if (music.end_tick < tick) return "the song ends before its last event";
  if (entry.what == song_entry::outcome::music && !notes.struck()) {
    return "a song of music has no note";
  }
  if (rules.notes_end && entry.what == song_entry::outcome::music &&
      notes.any()) {
    return "a note still sounds at the song's end";
  }
  return std::nullopt;
}

// Counts before checking, so the message numbers songs from 1 and songs() includes the one being
// checked. The entry is only read, not moved from.
void checking_sink::take(song_entry&& entry) {
  ++songs_;
  if (auto fault = song_entry_fault(entry, rules_)) {
    std::fprintf(stderr, "song %zu (%s): %s\n", songs_, entry.name.c_str(),
                 fault->c_str());
    std::abort();
  }
}

namespace {

// One parsed event. Its tick counts from the start of the track, the sum of the deltas so far, so
// that it can be compared with a song's tick directly.
struct file_event {
  std::uint64_t tick = 0;
  // The status byte: 80-EF, F0 or FF.
  std::uint8_t status = 0;
  // Stays 0 for other events, but 0 is a meta type too, so the status has to be tested along with
  // it, as is_meta does.
  std::uint8_t meta_type = 0;
  // A channel message whole; a SysEx message from F0 to F7; a meta event's
  // data.
  std::vector<std::uint8_t> bytes;
};

using track_events = std::vector<file_event>;

// Keeps a view of the file, not a copy, so the text must outlive the reader.
class file_reader {
 public:
  explicit file_reader(std::string_view file)
      : file_(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()) {
  }

  // The tracks are appended and then counted against the header, so the vector must come in empty.
  // On a fault both outputs may be partly filled.
  std::optional<std::string> read(std::uint16_t& division,
                                  std::vector<track_events>& tracks) {
    // The header is 14 bytes: id, length and three 16-bit numbers. The size is tested first
    // because has_id, u16 and u32 check no bounds.
    if (file_.size() < 14 || !has_id(0, "MThd") || u32(4) != 6) {
      return "the file does not start with an MThd of length 6";
    }
    if (u16(8) != 1) return "the file is not of format 1";
    const std::size_t count = u16(10);
    division = static_cast<std::uint16_t>(u16(12));
    std::size_t at = 14;
    while (at < file_.size()) {
      if (file_.size() - at < 8 || !has_id(at, "MTrk")) {
        return "a chunk that is no MTrk, or cut short, at " +
               std::to_string(at);
      }
      const std::size_t length = u32(at + 4);
      // Compares with what is left instead of adding to the position, so a huge length cannot
      // overflow. It also keeps the position within the file, on which the subtractions in this
      // loop rely.
      if (file_.size() - at - 8 < length) return "an MTrk runs past the file";
      tracks.emplace_back();
      if (auto fault =
              read_track(file_.subspan(at + 8, length), tracks.back())) {
        return "track " + std::to_string(tracks.size()) + " " + *fault;
      }
      at += 8 + length;
    }
    if (tracks.size() != count) {
      return "the header counts " + std::to_string(count) + " tracks of " +
             std::to_string(tracks.size());
    }
    return std::nullopt;
  }

 private:
  bool has_id(std::size_t at, std::string_view id) const {
    return std::equal(id.begin(), id.end(), file_.begin() + at);
  }
  std::size_t u16(std::size_t at) const {
    return std::size_t{file_[at]} << 8 | file_[at + 1];
  }
  std::size_t u32(std::size_t at) const { return u16(at) << 16 | u16(at + 2); }

  // Reads a variable-length number: seven bits a byte, high bit set while more follow. 81 48 gives
  // 1 << 7 | 0x48 = 200. Fails when the fourth byte still has its high bit set or the bytes run
  // out; the position has moved on even then.
  static bool quantity(byte_span events, std::size_t& at,
                       std::uint64_t& value) {
    value = 0;
    for (int length = 0; length < 4 && at < events.size(); ++length) {
      const std::uint8_t byte = events[at++];
      value = value << 7 | (byte & 0x7Fu);
      if (byte < 0x80) return true;
    }
    return false;
  }

  static std::optional<std::string> read_track(byte_span events,
                                               track_events& out) {
    std::size_t at = 0;
    std::uint64_t tick = 0;
    bool ended = false;
    while (at < events.size()) {
      // Tested before the next delta is read, so even one stray byte after the end of track is a
      // fault.
      if (ended) return "has events after its end";
      std::uint64_t delta = 0;
      if (!quantity(events, at, delta)) {
        return "has a delta of more than four bytes, or cut short";
      }
      tick += delta;
      if (at == events.size()) return "ends after a delta";
      file_event event;
      event.tick = tick;
      event.status = events[at++];
      std::uint64_t length = 0;
      if (event.status < 0x80) return "has running status";
      if (event.status < start_of_exclusive) {
        // The size less the status byte, which is stored apart so that the event holds the whole
        // message, as the song does.
        length = channel_message_size(event.status) - 1;
        event.bytes.push_back(event.status);
      } else if (event.status == start_of_exclusive) {
        // The length in the file counts the final F7 but not F0: F0 03 01 02 F7 stands for the
        // message F0 01 02 F7. Putting F0 back makes the bytes comparable with the song's.
        if (!quantity(events, at, length)) return "has a bad SysEx length";
        event.bytes.push_back(event.status);
      } else if (event.status == meta_event) {
        if (at == events.size()) return "ends inside a meta event";
        event.meta_type = events[at++];
        if (!quantity(events, at, length)) return "has a bad meta length";
      } else {
        return "has an event of status " + std::to_string(event.status);
      }
      if (events.size() - at < length) return "ends inside an event";
      const byte_span body = events.subspan(at, length);
      at += length;
      event.bytes.insert(event.bytes.end(), body.begin(), body.end());
      if (event.status < start_of_exclusive && !data_bytes(body)) {
        return "has a channel message cut short by a status byte";
      }
      if (event.status == start_of_exclusive &&
          (body.empty() || body.back() != end_of_exclusive)) {
        return "has a SysEx event that does not end with F7";
      }
      if (event.status == meta_event && event.meta_type == 0x2F) {
        if (length != 0) return "has an end of track with data";
        ended = true;
      }
      // The end of track is stored too, so an accepted track has at least one event and its last
      // is the end; song_part_fault relies on both.
      out.push_back(std::move(event));
    }
    if (!ended) return "does not end with FF 2F 00";
    return std::nullopt;
  }

  byte_span file_;
};

// Big-endian microseconds a quarter note: 07 A1 20 is 500000. Data of another size gives 0.
std::uint32_t tempo_of(const file_event& event) {
  if (event.bytes.size() != 3) return 0;
  return std::uint32_t{event.bytes[0]} << 16 | event.bytes[1] << 8 |
         event.bytes[2];
}

bool is_meta(const file_event& event, std::uint8_t type) {
  return event.status == meta_event && event.meta_type == type;
}

bool same_bytes(const file_event& event, byte_span bytes) {
  return std::equal(event.bytes.begin(), event.bytes.end(), bytes.begin(),
                    bytes.end());
}

// Past the empty text events with which the writer bridges a silence
// longer than a delta time holds.
std::size_t past_bridges(const track_events& track, std::size_t next) {
  // Skipping these hides nothing of the song, whose events are written as other kinds. Their
  // deltas are already in the later events' ticks.
  while (next < track.size() && is_meta(track[next], 0x01) &&
         track[next].bytes.empty()) {
    ++next;
  }
  return next;
}

// The song's events of one kind of track, which `track` must hold from
// `next` on, each at `start` plus its tick, and then its end.
std::optional<std::string> song_part_fault(
    const track_events& track, std::size_t next, const song& music,
    std::uint64_t start, std::optional<std::uint8_t> channel) {
  for (const song_event& event : music.events) {
    const byte_span bytes = music.bytes(event);
    const bool channel_message = event.what == song_event::kind::channel;
    // With a channel, keeps that channel's messages; without one, keeps what is not a channel
    // message. bytes[0] is read only once the event is known to be a channel message.
    if (channel ? !channel_message || (bytes[0] & 0x0F) != *channel
                : channel_message) {
      continue;
    }
    next = past_bridges(track, next);
    if (next >= track.size()) return "lacks an event of the song";
    const file_event& written = track[next++];
    // With the song starting at tick 100, its event at tick 30 must stand at 130.
    if (written.tick != start + event.tick) {
      return "has an event of the song at the wrong tick";
    }
    bool same = false;
    switch (event.what) {
      case song_event::kind::channel:
      case song_event::kind::sysex:
        same = written.status == bytes[0] && same_bytes(written, bytes);
        break;
      case song_event::kind::marker:
        same = is_meta(written, 0x06) && same_bytes(written, bytes);
        break;
      case song_event::kind::tempo:
        same = is_meta(written, 0x51) && same_bytes(written, bytes);
        break;
    }
    if (!same) return "has an event that is not the song's";
  }
  const std::uint64_t song_end = std::max(
      music.end_tick, music.events.empty() ? 0 : music.events.back().tick);
  next = past_bridges(track, next);
  // Just the end of track may be left. More means events the song lacks.
  if (next + 1 != track.size()) return "has events the song does not have";
  if (track.back().tick != start + song_end) {
    return "does not end at the song's end";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> song_file_fault(std::string_view file,
                                           std::string_view song_name,
                                           const song& music, bool with_setup) {
  std::uint16_t division = 0;
  std::vector<track_events> tracks;
  if (auto fault = file_reader(file).read(division, tracks)) return fault;
  if (division != music.division)
    return "the file's division is not the song's";
  if (tracks.empty()) return "the file has no track";

  const track_events& first = tracks.front();
  std::size_t next = 0;
  const auto name_fault = [](const track_events& track, std::string_view name) {
    return track.empty() || !is_meta(track[0], 0x03) || track[0].tick != 0 ||
           !same_bytes(
               track[0],
               byte_span(reinterpret_cast<const std::uint8_t*>(name.data()),
                         name.size()));
  };
  if (name_fault(first, song_name)) return "the first track is not named so";
  ++next;
  if (with_setup) {
    // Tempo over division is the length of a tick, so at division 480 a tempo of 480000 makes it 1
    // ms and 240000 half that. Both are accepted. A tempo event's three bytes hold at most
    // 16777215, so above division 16777 only the second fits.
    if (next >= first.size() || !is_meta(first[next], 0x51) ||
        first[next].tick != 0 ||
        (tempo_of(first[next]) != music.division * 1000u &&
         tempo_of(first[next]) != music.division * 500u)) {
      return "the set-up does not start at a tick a millisecond";
    }
    ++next;
    // The set-up's messages are passed over without being compared. The song's own SysEx events
    // are not lost here, since its tempo event stands before them and stops the loop.
    while (next < first.size() && first[next].status == start_of_exclusive) {
      ++next;
    }
  }
  if (next >= first.size() || !is_meta(first[next], 0x51) ||
      tempo_of(first[next]) != music.tempo) {
    return "the song does not start at its tempo";
  }
  // This tempo event divides set-up from song. Its tick is the origin for the song's events in
  // every track, the channels' included.
  const std::uint64_t start = first[next++].tick;
  if (!with_setup && start != 0) return "the song does not start at tick 0";
  if (auto fault = song_part_fault(first, next, music, start, std::nullopt)) {
    return "the first track " + *fault;
  }

  // Moves on only for channels the song uses: a song on channel nibbles 0 and 9 has its tracks at
  // 1 and 2.
  std::size_t track = 1;
  for (std::uint8_t channel = 0; channel < 16; ++channel) {
    const bool used = std::any_of(
        music.events.begin(), music.events.end(), [&](const song_event& e) {
          return e.what == song_event::kind::channel &&
                 (music.bytes(e)[0] & 0x0F) == channel;
        });
    if (!used) continue;
    if (track >= tracks.size()) return "the file lacks a channel's track";
    const std::string name = "Ch " + std::to_string(channel + 1);
    const track_events& events = tracks[track++];
    const std::string_view written =
        events.empty()
            ? std::string_view()
            : std::string_view(
                  reinterpret_cast<const char*>(events[0].bytes.data()),
                  events[0].bytes.size());
    // The name must match in full or be followed by a colon and a space, so that "Ch 10" is not
    // taken for "Ch 1".
    if (events.empty() || !is_meta(events[0], 0x03) ||
        (written != name && !written.starts_with(name + ": "))) {
      return "channel " + std::to_string(channel + 1) + "'s track is not named";
    }
    // Starts at 1, past the track's name.
    if (auto fault = song_part_fault(events, 1, music, start, channel)) {
      return "channel " + std::to_string(channel + 1) + "'s track " + *fault;
    }
  }
  if (track != tracks.size()) return "the file has a track of no channel";
  return std::nullopt;
}

}  // namespace velqora::fuzzing
