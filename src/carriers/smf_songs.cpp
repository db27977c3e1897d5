#include "carriers/smf_songs.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "carriers/byte_order.h"
#include "carriers/riff_midi.h"
#include "carriers/standard_midi_file.h"

namespace velqora {
namespace {

constexpr std::size_t chunk_header_size = 8;
constexpr std::size_t header_chunk_size = chunk_header_size + 6;
constexpr std::uint8_t start_of_exclusive = 0xF0;
constexpr std::uint8_t end_of_exclusive = 0xF7;
constexpr std::uint8_t meta_event = 0xFF;
constexpr std::uint8_t end_of_track = 0x2F;
constexpr std::uint8_t marker_meta = 0x06;
constexpr std::uint8_t tempo_meta = 0x51;

// One track's music at the track's own ticks, with where it ends and, for
// a track read only in part, why.
struct track_music {
  song music;
  std::optional<std::string> damage;
};

// Walks one track's events into a song. A fault ends the walk: past a
// damaged event nothing tells where the next one starts.
class track_reader {
 public:
  track_reader(byte_span events, std::size_t number)
      : events_(events), number_(number) {}

  track_music read() {
    while (at_ < events_.size() && !ended_) {
      std::uint32_t delta = 0;
      if (!read_number(delta)) {
        return finish(at_ < events_.size()
                          ? "has a delta time longer than 4 bytes"
                          : "ends inside an event");
      }
      tick_ += delta;
      if (auto fault = read_event()) return finish(*fault);
    }
    if (!ended_) return finish("has no end-of-track event");
    return finish(std::nullopt);
  }

 private:
  track_music finish(std::optional<std::string> fault) {
    // A message whose last packet never came is never sent whole, and so
    // is left out. A whole one stands at its F0 event's tick, which meta
    // events may have come after before its last packet.
    std::stable_sort(out_.music.events.begin(), out_.music.events.end(),
                     [](const song_event& a, const song_event& b) {
                       return a.tick < b.tick;
                     });
    out_.music.end_tick = std::max(out_.music.end_tick, tick_);
    if (fault) out_.damage = "track " + std::to_string(number_) + " " + *fault;
    return std::move(out_);
  }

  // A variable-length quantity of at most four bytes.
  bool read_number(std::uint32_t& value) {
    value = 0;
    for (int length = 0; length < 4 && at_ < events_.size(); ++length) {
      const std::uint8_t byte = events_[at_++];
      value = (value << 7) | (byte & 0x7Fu);
      if ((byte & 0x80) == 0) return true;
    }
    return false;
  }

  std::optional<std::string> read_event() {
    if (at_ >= events_.size()) return "ends inside an event";
    std::uint8_t status = events_[at_];
    if (status < 0x80) {
      if (running_status_ == 0) {
        return "has a data byte where an event should start";
      }
      status = running_status_;
    } else {
      ++at_;
    }
    if (status < start_of_exclusive) return read_channel(status);
    if (status == start_of_exclusive || status == end_of_exclusive) {
      return read_exclusive(status);
    }
    if (status == meta_event) return read_meta();
    return "has an event of unknown kind";
  }

  std::optional<std::string> read_channel(std::uint8_t status) {
    // A channel event breaks off a message still awaiting its F7.
    open_message_.reset();
    running_status_ = status;
    const std::size_t length = (status & 0xE0) == 0xC0 ? 1 : 2;
    if (events_.size() - at_ < length) return "ends inside an event";
    const std::uint8_t first = events_[at_];
    const std::uint8_t second = length == 2 ? events_[at_ + 1] : 0;
    if ((first | second) & 0x80) return "has a status byte inside an event";
    at_ += length;
    if (length == 1) {
      out_.music.add_channel(tick_, status, first);
    } else {
      out_.music.add_channel(tick_, status, first, second);
    }
    return std::nullopt;
  }

  std::optional<byte_span> read_data() {
    std::uint32_t length = 0;
    if (!read_number(length) || events_.size() - at_ < length) {
      return std::nullopt;
    }
    const byte_span bytes = events_.subspan(at_, length);
    at_ += length;
    return bytes;
  }

  std::optional<std::string> read_exclusive(std::uint8_t status) {
    const auto bytes = read_data();
    if (!bytes) return "ends inside an event";
    if (status == start_of_exclusive) {
      open_message_.emplace(1, start_of_exclusive);
      open_tick_ = tick_;
    } else if (!open_message_) {
      // An escape: whole messages are sent, other bytes have no place in
      // a song.
      if (bytes->size() >= 2 && bytes->front() == start_of_exclusive &&
          bytes->back() == end_of_exclusive) {
        out_.music.add_sysex(tick_, *bytes);
      }
      return std::nullopt;
    }
    open_message_->insert(open_message_->end(), bytes->begin(), bytes->end());
    if (!bytes->empty() && bytes->back() == end_of_exclusive) {
      out_.music.add_sysex(open_tick_, *open_message_);
      open_message_.reset();
    }
    return std::nullopt;
  }

  std::optional<std::string> read_meta() {
    if (at_ >= events_.size()) return "ends inside an event";
    const std::uint8_t type = events_[at_++];
    const auto bytes = read_data();
    if (!bytes) return "ends inside an event";
    if (type == end_of_track) {
      ended_ = true;
    } else if (type == tempo_meta && bytes->size() == 3) {
      out_.music.add(tick_, song_event::kind::tempo, *bytes);
    } else if (type == marker_meta) {
      out_.music.add(tick_, song_event::kind::marker, *bytes);
    }
    return std::nullopt;
  }

  byte_span events_;
  std::size_t number_;
  std::size_t at_ = 0;
  std::uint64_t tick_ = 0;
  std::uint8_t running_status_ = 0;  // 0: none
  std::optional<std::vector<std::uint8_t>> open_message_;
  std::uint64_t open_tick_ = 0;
  bool ended_ = false;
  track_music out_;
};

// The events of every MTrk chunk, whatever track count the header names: a
// chunk of length 0 (a capture never stopped) or one running past the end
// of the file holds the rest of the file.
std::vector<byte_span> find_tracks(byte_span file, std::uint64_t first_chunk,
                                   std::optional<std::string>& damage) {
  std::vector<byte_span> tracks;
  std::uint64_t position = first_chunk;
  while (position + chunk_header_size <= file.size()) {
    const auto chunk = static_cast<std::size_t>(position);
    const std::uint32_t length = big_endian_u32_at(file, chunk + 4);
    const bool is_track = has_id(file, chunk, "MTrk");
    const std::size_t begin = chunk + chunk_header_size;
    const std::uint64_t declared_end =
        is_track && length == 0 ? file.size() : begin + std::uint64_t{length};
    const auto end = static_cast<std::size_t>(
        std::min<std::uint64_t>(declared_end, file.size()));
    if (declared_end > file.size() && !damage) {
      damage = "a chunk runs past the end of the file";
    }
    if (is_track) tracks.push_back(file.subspan(begin, end - begin));
    position = end;
  }
  return tracks;
}

// The earliest event of the tracks' next ones, the lowest track on a tie.
void merge_tracks(const std::vector<track_music>& tracks, song& out) {
  std::vector<std::size_t> next(tracks.size(), 0);
  for (;;) {
    std::optional<std::size_t> pick;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
      const auto& events = tracks[t].music.events;
      if (next[t] >= events.size()) continue;
      if (!pick ||
          events[next[t]].tick < tracks[*pick].music.events[next[*pick]].tick) {
        pick = t;
      }
    }
    if (!pick) break;
    const song& from = tracks[*pick].music;
    const song_event& event = from.events[next[*pick]++];
    out.add(event.tick, event.what, from.bytes(event));
  }
  for (const track_music& track : tracks) {
    out.end_tick = std::max(out.end_tick, track.music.end_tick);
  }
}

void play_in_turn(const std::vector<track_music>& tracks, song& out) {
  std::uint64_t start = 0;
  for (const track_music& track : tracks) {
    for (const song_event& event : track.music.events) {
      out.add(start + event.tick, event.what, track.music.bytes(event));
    }
    start += track.music.end_tick;
  }
  out.end_tick = std::max(out.end_tick, start);
}

// The song of a Standard MIDI File's bytes, or why there is none.
void read_music(byte_span file, song_entry& entry) {
  const auto refuse = [&entry](std::string reason) {
    entry.what = song_entry::outcome::damaged;
    entry.reason = std::move(reason);
  };
  if (!is_standard_midi_file(file)) {
    return refuse("the file does not start with a header chunk");
  }
  if (file.size() < header_chunk_size) {
    return refuse("the header chunk is cut short");
  }
  const std::uint32_t header_length = big_endian_u32_at(file, 4);
  if (header_length < 6) {
    return refuse("the header chunk is shorter than 6 bytes");
  }
  const std::uint32_t format = big_endian_u16_at(file, 8);
  if (format > 2) {
    return refuse("format " + std::to_string(format) +
                  " is not a Standard MIDI File format");
  }
  const std::uint32_t division = big_endian_u16_at(file, 12);
  if (division & 0x8000) {
    return refuse(
        "its time is in SMPTE frames, which the songs' files do not keep");
  }
  if (division == 0) return refuse("its division is 0 ticks a quarter note");

  std::optional<std::string> damage;
  const std::vector<byte_span> chunks = find_tracks(
      file, chunk_header_size + std::uint64_t{header_length}, damage);
  std::vector<track_music> tracks;
  tracks.reserve(chunks.size());
  for (std::size_t t = 0; t < chunks.size(); ++t) {
    tracks.push_back(track_reader(chunks[t], t + 1).read());
    if (!damage) damage = tracks.back().damage;
  }
  song& music = entry.music;
  music.division = static_cast<std::uint16_t>(division);
  music.tempo = 500000;
  if (format == 2) {
    play_in_turn(tracks, music);
  } else {
    merge_tracks(tracks, music);
  }
  if (music.has_notes()) return;
  if (damage) return refuse(*damage);
  entry.what = song_entry::outcome::no_music;
}

// The file's name without its folders and its extension.
std::string stem_of(std::string_view file_name) {
  const std::size_t slash = file_name.find_last_of("/\\");
  if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
  const std::size_t dot = file_name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) {
    file_name = file_name.substr(0, dot);
  }
  return std::string(file_name);
}

song_entry named_entry(std::string_view file_name) {
  song_entry entry;
  entry.name = stem_of(file_name);
  entry.source = std::string(file_name);
  return entry;
}

// The bytes of a RIFF MIDI file's first "data" chunk, cut at the end of
// the file; nothing when there is none.
std::optional<byte_span> riff_data_chunk(byte_span file) {
  std::size_t at = 12;
  while (file.size() >= at + chunk_header_size) {
    const std::uint32_t size = u32_at(file, at + 4);
    const std::size_t data = at + chunk_header_size;
    const std::size_t held = std::min<std::size_t>(size, file.size() - data);
    if (has_id(file, at, "data")) return file.subspan(data, held);
    if (held < size) break;
    // Chunks are padded to an even size.
    at = data + size + (size & 1);
  }
  return std::nullopt;
}

}  // namespace

void read_smf_song(std::string_view file_name, byte_span file,
                   song_sink& sink) {
  song_entry entry = named_entry(file_name);
  read_music(file, entry);
  sink.take(std::move(entry));
}

void read_riff_midi_song(std::string_view file_name, byte_span file,
                         song_sink& sink) {
  song_entry entry = named_entry(file_name);
  const auto data = is_riff_midi(file) ? riff_data_chunk(file) : std::nullopt;
  if (!data) {
    entry.what = song_entry::outcome::damaged;
    entry.reason = "it holds no data chunk";
  } else {
    read_music(*data, entry);
    if (entry.what == song_entry::outcome::damaged) {
      entry.reason = "its data chunk: " + entry.reason;
    }
  }
  sink.take(std::move(entry));
}

}  // namespace velqora
