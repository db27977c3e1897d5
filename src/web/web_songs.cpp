/*
 * Passes the songs of the page's input through sinks and turns what they keep into JSON text or a
 * zip archive. Listing, picking and zipping each make their own pass of read_songs, and each sink
 * keeps only what its result needs. The two sinks defined here count entries as they arrive and
 * match that count to a position in the list. A list or an index therefore fits only the source it
 * came from, read again in the same order. The events of one song are timed by song_clock, which
 * has to see the tempo changes in order.
 */
#include "web/web_songs.h"

#include <algorithm>
#include <utility>

#include "writers/json_text.h"
#include "writers/song_midi.h"
#include "writers/song_zip.h"

namespace velqora::web {
namespace {

// The JSON file of the bank spells this outcome "no music"; here it has an underscore.
const char* outcome_word(song_entry::outcome what) {
  switch (what) {
    case song_entry::outcome::music:
      return "music";
    case song_entry::outcome::no_music:
      return "no_music";
    case song_entry::outcome::digital:
      return "digital";
    case song_entry::outcome::damaged:
      return "damaged";
  }
  return "damaged";
}

// Silent and damaged entries count towards the index too, because they have rows in the list. With
// index 2 the first two entries pass by and the third is moved out. `picked` stays empty when that
// entry holds no music or the input ends sooner.
class pick_sink final : public song_sink {
 public:
  explicit pick_sink(std::size_t index) : index_(index) {}

  void take(song_entry&& entry) override {
    // The count has to be the first operand: placed after the outcome test, it would be skipped
    // for entries without music and later indexes would shift.
    if (seen_++ == index_ && entry.what == song_entry::outcome::music) {
      picked = std::move(entry);
    }
  }

  std::optional<song_entry> picked;

 private:
  std::size_t index_;
  std::size_t seen_ = 0;
};

// Writes each song the list says is written into the archive, one at a
// time, the set-up's messages made once for them all.
class zip_sink final : public song_sink {
 public:
  // The bank and the list are held by reference, so both must outlive the sink.
  zip_sink(const bank& names, const std::vector<listed_song>& songs)
      : names_(names), setup_(time_setup(names)), songs_(songs) {}

  void take(song_entry&& entry) override {
    // Counted before any return, so that skipped entries keep the later ones in step with their
    // rows.
    const std::size_t index = seen_++;
    // The bound also covers a list that was emptied because all its songs are silent: no entry
    // then reaches the archive.
    if (index >= songs_.size() || !songs_[index].written() ||
        entry.what != song_entry::outcome::music) {
      return;
    }
    zip.add(songs_[index].file,
            write_song_midi(names_, setup_, entry.name, entry.music));
  }

  song_zip zip;

 private:
  const bank& names_;
  const timed_setup setup_;
  const std::vector<listed_song>& songs_;
  std::size_t seen_ = 0;
};

void append_numbers(std::string& json, const std::vector<unsigned>& numbers) {
  json += '[';
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    if (k > 0) json += ',';
    json += std::to_string(numbers[k]);
  }
  json += ']';
}

// Microseconds as milliseconds, to three decimals at most: "1500.25".
std::string milliseconds(std::uint64_t us) {
  std::string text = std::to_string(us / 1000);
  if (const std::uint64_t rest = us % 1000; rest != 0) {
    std::string digits = std::to_string(rest);
    // The padding keeps the place value: 1005 us leaves a rest of 5, which becomes "005" and gives
    // "1.005", not "1.5". The loop below ends because a rest other than 0 has a digit other than
    // 0.
    digits.insert(0, 3 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    text += '.' + digits;
  }
  return text;
}

// Song ticks as times: the song's division and tempo map, followed in
// order as the events come.
class song_clock {
 public:
  // A division of 0 is taken as 1, since at() divides by it.
  explicit song_clock(const song& music)
      : division_(std::max<std::uint16_t>(music.division, 1)),
        tempo_(music.tempo) {}

  // Microseconds at `tick`, counted from the last tempo change and rounded down. With division 480
  // and tempo 500000, tick 720 gives 720 * 500000 / 480 = 750000. A tick before the last change
  // gives the time of that change, so the subtraction can't wrap.
  std::uint64_t at(std::uint64_t tick) const {
    const std::uint64_t ticks = tick - std::min(tick, base_tick_);
    return base_us_ + ticks * tempo_ / division_;
  }

  void change_tempo(std::uint64_t tick, std::uint32_t tempo) {
    // The time has to be taken first, while the old base and tempo still hold. After a change to
    // 250000 at tick 480, the base is 500000 us and tick 960 falls at 750000.
    base_us_ = at(tick);
    base_tick_ = std::max(tick, base_tick_);
    tempo_ = tempo;
  }

 private:
  std::uint64_t division_;
  std::uint64_t tempo_;
  std::uint64_t base_tick_ = 0;
  std::uint64_t base_us_ = 0;
};

std::string channel_json(std::uint8_t channel) {
  return channel < 16 ? std::to_string(channel + 1) : "null";
}

}  // namespace

// A folder takes precedence: when one is set, the file's name and bytes are not looked at.
void read_songs(const song_source& source, song_sink& sink) {
  if (source.folder != nullptr) {
    read_folder_songs(*source.folder, source.context, sink);
  } else {
    read_file_songs(source.file_name, source.file, source.context, sink);
  }
}

std::vector<listed_song> list_songs(const song_source& source) {
  song_lister lister;
  read_songs(source, lister);
  // Only after the whole input is read is it known whether all songs are silent.
  clear_if_all_silent(lister.songs());
  return std::move(lister.songs());
}

// append_json_string supplies the quotes around its text, while the outcome, a fixed word, gets
// them here.
std::string songs_json(const std::vector<listed_song>& songs) {
  std::string json = "{\"status\":\"listed\",\"songs\":[";
  for (std::size_t k = 0; k < songs.size(); ++k) {
    const listed_song& row = songs[k];
    if (k > 0) json += ',';
    json += "{\"file\":";
    append_json_string(json, row.file);
    json += ",\"source\":";
    append_json_string(json, row.source);
    json += ",\"outcome\":\"";
    json += outcome_word(row.what);
    json += "\",\"reason\":";
    append_json_string(json, row.reason);
    json += ",\"written\":";
    json += row.written() ? "true" : "false";
    json += ",\"note\":";
    append_json_string(json, unwritten_reason(row));
    json += ",\"length_ms\":" + std::to_string(row.length_ms);
    json += ",\"length\":";
    append_json_string(json, song_length_text(row.length_ms));
    json += ",\"channels\":";
    append_numbers(json, row.channels);
    json += ",\"programs\":";
    append_numbers(json, row.programs);
    json += '}';
  }
  json += "]}";
  return json;
}

std::optional<song_entry> pick_song(const song_source& source,
                                    std::size_t index) {
  pick_sink sink(index);
  read_songs(source, sink);
  return std::move(sink.picked);
}

std::string song_events_json(const bank& names, std::string_view file,
                             const song& music) {
  std::string json = "{\"status\":\"written\",\"file\":";
  append_json_string(json, file);
  song_clock clock(music);
  // Gathered apart because "end_ms" comes before the events in the JSON, yet needs the clock after
  // the last tempo change.
  std::string events;
  bool first = true;
  for (const song_event& event : music.events) {
    const auto bytes = music.bytes(event);
    if (event.what == song_event::kind::tempo) {
      // The tempo is three bytes, highest first: 07 A1 20 is 500000. Another length leaves the
      // tempo as it was. Tempo events are not listed, since the times already take them in.
      if (bytes.size() == 3) {
        clock.change_tempo(
            event.tick, static_cast<std::uint32_t>(bytes[0] << 16 |
                                                   bytes[1] << 8 | bytes[2]));
      }
      continue;
    }
    if (event.what == song_event::kind::marker || bytes.empty()) continue;
    // A flag, not the position in the loop, decides the comma, because skipped events write
    // nothing.
    if (!first) events += ',';
    first = false;
    // One event is its time in milliseconds followed by its bytes in decimal, as in
    // [750,144,60,100].
    events += '[' + milliseconds(clock.at(event.tick));
    for (const std::uint8_t b : bytes) events += ',' + std::to_string(b);
    events += ']';
  }
  json += ",\"end_ms\":" + milliseconds(clock.at(music.end_tick));
  json += ",\"parts\":[";
  for (std::size_t p = 0; p < names.channels.parts.size(); ++p) {
    if (p > 0) json += ',';
    json += channel_json(names.channels.parts[p]);
  }
  json += "],\"rhythm\":" + channel_json(names.channels.rhythm);
  json += ",\"events\":[" + events + "]}";
  return json;
}

std::string songs_zip(const bank& names, const song_source& source,
                      const std::vector<listed_song>& songs) {
  zip_sink sink(names, songs);
  read_songs(source, sink);
  return sink.zip.finish();
}

}  // namespace velqora::web
