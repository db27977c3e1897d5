#include "carriers/standard_midi_file.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <queue>
#include <string>
#include <tuple>

#include "carriers/midi_track.h"

namespace velqora {
namespace {

constexpr std::size_t chunk_header_size = 8;
constexpr std::size_t header_chunk_size = chunk_header_size + 6;

std::uint32_t big_endian(byte_span file, std::size_t at, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value = (value << 8) | file[at + i];
  return value;
}

bool has_type(byte_span file, std::size_t at, const char (&type)[5]) {
  return std::memcmp(file.data() + at, type, 4) == 0;
}

std::string tracks(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " track" : " tracks");
}

// Keeps the first damage met.
void note(std::optional<carrier_damage>& first,
          std::optional<carrier_damage> damage) {
  if (!first && damage) first = std::move(damage);
}

// The sends of all tracks in the order of time: by tick, ties to the lower
// track. Each track's sends are in time order already, so a merge of the
// tracks' heads does it in n log k for k tracks.
std::vector<std::size_t> merge_by_tick(const track_sends& read,
                                       const std::vector<std::size_t>& starts) {
  using head = std::tuple<std::uint64_t, std::size_t, std::size_t>;
  std::priority_queue<head, std::vector<head>, std::greater<>> heads;
  for (std::size_t t = 0; t < starts.size(); ++t) {
    const std::size_t end =
        t + 1 < starts.size() ? starts[t + 1] : read.sends.size();
    if (starts[t] < end)
      heads.emplace(read.sends[starts[t]].tick, t, starts[t]);
  }
  std::vector<std::size_t> order;
  order.reserve(read.sends.size());
  while (!heads.empty()) {
    const auto [tick, t, at] = heads.top();
    heads.pop();
    order.push_back(at);
    const std::size_t end =
        t + 1 < starts.size() ? starts[t + 1] : read.sends.size();
    if (at + 1 < end) heads.emplace(read.sends[at + 1].tick, t, at + 1);
  }
  return order;
}

void copy_sends(byte_span file, const track_sends& read,
                const std::vector<std::size_t>& order, carried_messages& out) {
  std::size_t total = 0;
  for (const file_run& run : read.runs) total += run.size;
  out.stream.reserve(total);
  out.origins.reserve(read.runs.size());
  for (const std::size_t index : order) {
    const timed_send& send = read.sends[index];
    for (std::size_t r = send.first_run; r < send.end_run; ++r) {
      const file_run& run = read.runs[r];
      out.origins.push_back({out.stream.size(), run.offset});
      const auto bytes = file.subspan(run.offset, run.size);
      out.stream.insert(out.stream.end(), bytes.begin(), bytes.end());
    }
  }
}

}  // namespace

bool is_standard_midi_file(byte_span file) {
  return file.size() >= 4 && has_type(file, 0, "MThd");
}

std::variant<carried_messages, carrier_refusal> read_standard_midi_file(
    byte_span file) {
  if (!is_standard_midi_file(file)) {
    return carrier_refusal{"the file does not start with a header chunk"};
  }
  if (file.size() < header_chunk_size) {
    return carrier_refusal{"the header chunk is cut short"};
  }
  const std::uint32_t header_length = big_endian(file, 4, 4);
  if (header_length < 6) {
    return carrier_refusal{"the header chunk is shorter than 6 bytes"};
  }
  const std::uint32_t format = big_endian(file, 8, 2);
  if (format > 2) {
    return carrier_refusal{"format " + std::to_string(format) +
                           " is not a Standard MIDI File format"};
  }
  const std::size_t named_tracks = big_endian(file, 10, 2);

  carried_messages out;
  track_sends read;
  std::vector<std::size_t> track_starts;  // the first send of each track
  // Lengths are 32-bit, so a chunk's end fits in 64 bits everywhere.
  std::uint64_t position = chunk_header_size + std::uint64_t{header_length};
  if (position > file.size()) {
    note(out.damage, carrier_damage{0,
                                    "the header chunk runs past the end "
                                    "of the file"});
  }
  while (position < file.size()) {
    const auto chunk = static_cast<std::size_t>(position);
    if (file.size() - chunk < chunk_header_size) {
      note(out.damage,
           carrier_damage{chunk, "the file ends inside a chunk header"});
      break;
    }
    const std::uint64_t declared_end =
        chunk + chunk_header_size +
        std::uint64_t{big_endian(file, chunk + 4, 4)};
    const auto end = static_cast<std::size_t>(
        std::min<std::uint64_t>(declared_end, file.size()));
    position = end;
    const bool overruns = declared_end > file.size();
    if (!has_type(file, chunk, "MTrk")) {
      if (overruns) {
        note(out.damage, carrier_damage{chunk,
                                        "a chunk of another type runs past the "
                                        "end of the file"});
      }
      continue;
    }
    const std::size_t number = track_starts.size() + 1;
    if (number == named_tracks + 1) {
      note(out.damage,
           carrier_damage{chunk, "track " + std::to_string(number) +
                                     " is past the " + tracks(named_tracks) +
                                     " the header names"});
    }
    if (overruns) {
      note(out.damage, carrier_damage{chunk, "track " + std::to_string(number) +
                                                 " runs past the end of the "
                                                 "file"});
    }
    track_starts.push_back(read.sends.size());
    note(out.damage,
         read_track(file, {number, chunk + chunk_header_size, end}, read));
  }
  if (track_starts.size() < named_tracks) {
    note(out.damage,
         carrier_damage{file.size(), "the file ends after " +
                                         tracks(track_starts.size()) +
                                         " of the " + tracks(named_tracks) +
                                         " the header names"});
  }

  if (format == 2) {
    std::vector<std::size_t> order(read.sends.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    copy_sends(file, read, order, out);
  } else {
    copy_sends(file, read, merge_by_tick(read, track_starts), out);
  }
  return out;
}

}  // namespace velqora
