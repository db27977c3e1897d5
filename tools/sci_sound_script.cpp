/*
 * Builds the bytes of SCI sound resources, either from script directives or from a seed as a
 * filler song. For a script, open() fixes the number, layout and method, add() gathers the parts,
 * and content() lays them out. Both routes write the same forms: a fixed-size header with one
 * event stream, or a track list whose entries give the offset and size of channel data stored
 * after the list. In the track form add() works on the latest track and channel, so a track must
 * come before its channels and a channel before its further events.
 */
#include "sci_sound_script.h"

#include <algorithm>
#include <tuple>

#include "sci_volumes.h"

namespace velqora::dump_builder {
namespace {

// One byte, then two for each of 16 channels: 1 + 2 * 16 = 0x21. The early form has one byte per
// channel: 1 + 16 = 0x11.
constexpr std::size_t sci0_header = 0x21;
constexpr std::size_t early_header = 0x11;

// One channel event of a filler song.
struct timed_event {
  // Counted from the start of the song; event_stream turns it into deltas.
  std::uint32_t tick = 0;
  std::uint8_t status = 0;
  std::uint8_t first = 0;
  std::uint8_t second = 0;
};

// The events as a sound resource's stream: a delta before each (F8 for
// every 240 ticks past the first), running status where the status
// repeats, FC at `end`.
bytes event_stream(std::vector<timed_event> events, std::uint32_t end) {
  // The sort must be stable: at equal ticks a program change has to stay before the first note,
  // and the end of a note before a new start of the same key.
  std::stable_sort(events.begin(), events.end(),
                   [](const timed_event& a, const timed_event& b) {
                     return a.tick < b.tick;
                   });
  bytes out;
  std::uint32_t now = 0;
  std::uint8_t running = 0;
  const auto delta_to = [&](std::uint32_t tick) {
    // Unsigned, so a tick before `now` would wrap to a huge delta; the sort above rules that out.
    std::uint32_t delta = tick - now;
    // What is left is below 240, so a delta byte cannot be mistaken for F8 or FC. A delta of 500
    // becomes F8 F8 14, that is 240 + 240 + 20.
    while (delta >= 240) {
      out.push_back(0xF8);
      delta -= 240;
    }
    out.push_back(static_cast<std::uint8_t>(delta));
    now = tick;
  };
  for (const timed_event& e : events) {
    delta_to(e.tick);
    // `running` starts at 0, which no event here has as its status, so the first event writes its
    // status byte.
    if (e.status != running) out.push_back(e.status);
    running = e.status;
    out.push_back(e.first);
    const std::uint8_t kind = e.status & 0xF0;
    // Program change and channel pressure have one data byte; `second` is ignored for them.
    if (kind != 0xC0 && kind != 0xD0) out.push_back(e.second);
  }
  // If `end` lies before the last event, the stream ends at that event instead of the delta
  // wrapping.
  delta_to(std::max(end, now));
  out.push_back(0xFC);
  return out;
}

// A small generator of the same numbers for the same seed.
class numbers {
 public:
  explicit numbers(unsigned seed) : state_(seed * 2654435761u + 1) {}
  unsigned below(unsigned limit) {
    state_ = state_ * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so they are dropped. `limit`
    // must not be 0.
    return (state_ >> 8) % limit;
  }

 private:
  std::uint32_t state_;
};

// The events of one channel of a filler song, and the tick it ends at.
std::uint32_t channel_events(numbers& random, std::uint8_t channel,
                             std::vector<timed_event>& out) {
  const auto on = static_cast<std::uint8_t>(0x90 | channel);
  if (channel != 9) {
    out.push_back({0, static_cast<std::uint8_t>(0xC0 | channel),
                   static_cast<std::uint8_t>(random.below(128)), 0});
    out.push_back({0, static_cast<std::uint8_t>(0xB0 | channel), 7, 100});
  }
  std::uint32_t tick = 0;
  // The order of the calls to `random` is part of the result: one more or one moved changes the
  // songs of existing seeds.
  const unsigned notes = 40 + random.below(30);
  for (unsigned i = 0; i < notes; ++i) {
    const auto key = static_cast<std::uint8_t>(
        channel == 9 ? 35 + random.below(12) : 36 + random.below(48));
    const std::uint32_t length = 6 + random.below(40);
    out.push_back(
        {tick, on, key, static_cast<std::uint8_t>(64 + random.below(60))});
    // A note-on with velocity 0 ends the note. It keeps the status byte the same, so running
    // status can leave it out.
    out.push_back({tick + length, on, key, 0});
    tick += length + random.below(30);
    // In a stream of this channel alone the gap needs an F8; in a merged stream other channels may
    // fill it.
    if (random.below(16) == 0) tick += 250;  // a rest past 240 ticks
  }
  return tick;
}

}  // namespace

bytes filler_sound(unsigned seed, sound_layout layout) {
  numbers random(seed);
  std::vector<std::vector<timed_event>> channels(10);
  std::uint32_t end = 0;
  for (std::uint8_t channel = 1; channel <= 9; ++channel) {
    // The latest end of the nine channels, so that in the track layout the streams all stop at the
    // same tick.
    end = std::max(end, channel_events(random, channel, channels[channel]));
  }
  // Program change on channel 15 with value 127. It stands first in `all`, so the stable sort
  // leaves it ahead of the other events at tick 0.
  const timed_event loop = {0, 0xCF, 127, 0};
  if (layout != sound_layout::tracks) {
    bytes out(layout == sound_layout::sci0 ? sci0_header : early_header, 0);
    std::vector<timed_event> all = {loop};
    for (std::uint8_t channel = 1; channel <= 9; ++channel) {
      // For the MT-32 and the AdLib; the drums with the rhythm part on.
      if (layout == sound_layout::sci0) {
        // Channel 1 has bytes 3 and 4, channel 9 bytes 19 and 20; the bytes of unused channels
        // stay 0.
        out[1 + 2 * channel] = channel == 9 ? 0x82 : 0x01;
        out[2 + 2 * channel] = 0x05;
      } else {
        out[1 + channel] = channel == 9 ? 0x89 : 0x15;
      }
      all.insert(all.end(), channels[channel].begin(), channels[channel].end());
    }
    append(out, event_stream(std::move(all), end));
    return out;
  }
  // One track for the MT-32: a channel stream each, and the control channel.
  std::vector<bytes> streams;
  for (std::uint8_t channel = 1; channel <= 9; ++channel) {
    // These two bytes count in the stream's size, and its offset points at them, not at the first
    // delta.
    bytes stream = {channel, 0x01};
    append(stream, event_stream(channels[channel], end));
    streams.push_back(std::move(stream));
  }
  bytes control = {0x0F, 0x00};
  append(control, event_stream({loop}, end));
  streams.push_back(std::move(control));
  bytes out = {0x0C};
  // Device byte, six bytes per stream, the FF that ends the track and the FF that ends the list.
  // With ten streams the first one starts at 1 + 60 + 2 = 63.
  std::size_t offset = 1 + 6 * streams.size() + 1 + 1;
  for (const bytes& stream : streams) {
    append_little_endian(out, 0, 2);
    append_little_endian(out, static_cast<std::uint32_t>(offset), 2);
    append_little_endian(out, static_cast<std::uint32_t>(stream.size()), 2);
    offset += stream.size();
  }
  out.push_back(0xFF);
  out.push_back(0xFF);
  for (const bytes& stream : streams) append(out, stream);
  return out;
}

bytes sound_file(const bytes& content) {
  bytes out = {0x84, 0x00};
  append(out, content);
  return out;
}

std::optional<sound_layout> sound_layout_named(std::string_view name) {
  if (name == "sci0") return sound_layout::sci0;
  if (name == "sci0-early") return sound_layout::sci0_early;
  if (name == "tracks") return sound_layout::tracks;
  return std::nullopt;
}

bool is_sound_content(const directive& d) {
  return d.kind == "sound-header" || d.kind == "sound-track" ||
         d.kind == "sound-channel" || d.kind == "sound-events";
}

std::optional<sound_script> sound_script::open(const directive& d,
                                               sound_layout default_layout,
                                               sci_compression default_method,
                                               std::string& error) {
  sound_script script;
  script.line_ = d.line;
  std::uint32_t number = 0;
  // The argument is there because the parser demands one word for NUMBER.
  if (!parse_number(d.arguments[0], number) || number > 0xFFFF) {
    fail_at(d.line, "sound needs a number up to 65535", error);
    return std::nullopt;
  }
  script.number_ = static_cast<std::uint16_t>(number);
  script.layout_ = default_layout;
  script.method_ = default_method;
  if (const auto layout = d.options.find("layout"); layout != d.options.end()) {
    const auto named = sound_layout_named(layout->second);
    if (!named) {
      fail_at(d.line, "layout needs sci0, sci0-early or tracks", error);
      return std::nullopt;
    }
    script.layout_ = *named;
  }
  if (const auto method = d.options.find("method"); method != d.options.end()) {
    const auto named = compression_named(method->second);
    if (!named) {
      fail_at(d.line,
              "unknown method " + method->second +
                  " (stored, lzw, huffman, lzw1, dcl, stac)",
              error);
      return std::nullopt;
    }
    script.method_ = *named;
  }
  if (const auto file = d.options.find("file"); file != d.options.end()) {
    script.loose_file_ = file->second;
  }
  script.loose_only_ = d.options.contains("only");
  // An empty name, as in "file=", is refused here too.
  if (script.loose_only_ && script.loose_file_.empty()) {
    fail_at(d.line, "only needs file=NAME", error);
    return std::nullopt;
  }
  return script;
}

bool sound_script::add(const directive& d, std::string& error) {
  const bool tracks = layout_ == sound_layout::tracks;
  if (d.kind == "sound-header") {
    const std::size_t size =
        layout_ == sound_layout::sci0 ? sci0_header : early_header;
    if (tracks || d.items.size() > size) {
      return fail_at(d.line,
                     "sound-header needs an SCI0 layout and at most " +
                         std::to_string(size) + " bytes",
                     error);
    }
    // A second sound-header replaces the first, whereas sound-events add up.
    header_ = d.items;
    return true;
  }
  if (d.kind == "sound-events" && !tracks) {
    append(events_, d.items);
    return true;
  }
  if (!tracks) {
    return fail_at(d.line, d.kind + " needs layout=tracks", error);
  }
  if (d.kind == "sound-track") {
    std::uint8_t device = 0;
    if (!parse_hex_byte(d.arguments[0], device)) {
      return fail_at(d.line, "sound-track needs a hex device byte", error);
    }
    tracks_.push_back({device, {}});
    return true;
  }
  // From here on a kind that is neither sound-track nor sound-channel is taken as sound-events, so
  // callers should pass just what is_sound_content accepts.
  if (tracks_.empty()) {
    return fail_at(d.line, d.kind + " needs a sound-track first", error);
  }
  if (d.kind == "sound-channel") {
    tracks_.back().channels.push_back(d.items);
  } else if (tracks_.back().channels.empty()) {
    return fail_at(d.line, "sound-events needs a sound-channel first", error);
  } else {
    append(tracks_.back().channels.back(), d.items);
  }
  return true;
}

bytes sound_script::content() const {
  if (layout_ != sound_layout::tracks) {
    bytes out = header_;
    // Fills a short header with zeros. It cannot cut one, since add() refuses a header longer than
    // this.
    out.resize(layout_ == sound_layout::sci0 ? sci0_header : early_header, 0);
    append(out, events_);
    return out;
  }
  std::size_t list = 1;  // the final FF
  // Device byte, six bytes per channel and an FF. One track with channels of 10 and 20 bytes gives
  // 1 + 14 = 15, so their offsets are 15 and 25.
  for (const track& t : tracks_) list += 1 + 6 * t.channels.size() + 1;
  bytes out;
  std::size_t offset = list;
  for (const track& t : tracks_) {
    out.push_back(t.device);
    for (const bytes& channel : t.channels) {
      append_little_endian(out, 0, 2);
      append_little_endian(out, static_cast<std::uint32_t>(offset), 2);
      append_little_endian(out, static_cast<std::uint32_t>(channel.size()), 2);
      offset += channel.size();
    }
    out.push_back(0xFF);
  }
  out.push_back(0xFF);
  // Must go through tracks and channels in the same order as the loop above, or the offsets point
  // at the wrong data.
  for (const track& t : tracks_) {
    for (const bytes& channel : t.channels) append(out, channel);
  }
  return out;
}

}  // namespace velqora::dump_builder
