#include "carriers/standard_midi_file.h"

#include <algorithm>
#include <string>

#include "carriers/byte_order.h"
#include "carriers/midi_track.h"
#include "carriers/send_order.h"

namespace velqora {
namespace {

constexpr std::size_t chunk_header_size = 8;
constexpr std::size_t header_chunk_size = chunk_header_size + 6;

std::string track_count(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " track" : " tracks");
}

// Keeps the first damage a reading from start to end would meet: the one at
// the lowest offset (of two at one offset, the first noted), since the chunks
// are walked before the events within them are read.
void note(std::optional<carrier_damage>& first,
          std::optional<carrier_damage> damage) {
  if (damage && (!first || damage->offset < first->offset)) {
    first = std::move(damage);
  }
}

// Where the tracks lie, noting the damage of the chunks themselves.
std::vector<track_extent> find_tracks(byte_span file, std::uint64_t first_chunk,
                                      std::size_t named_tracks,
                                      std::optional<carrier_damage>& damage) {
  std::vector<track_extent> tracks;
  // Lengths are 32-bit, so a chunk's end fits in 64 bits everywhere.
  std::uint64_t position = first_chunk;
  while (position < file.size()) {
    const auto chunk = static_cast<std::size_t>(position);
    if (file.size() - chunk < chunk_header_size) {
      note(damage,
           carrier_damage{chunk, "the file ends inside a chunk header"});
      break;
    }
    const std::uint32_t length = big_endian_u32_at(file, chunk + 4);
    const bool is_track = has_id(file, chunk, "MTrk");
    // A capture that was never stopped leaves its track's length 0: the
    // track is what follows, to the end of the file.
    const bool unfinished = is_track && length == 0;
    const std::uint64_t declared_end =
        unfinished ? file.size()
                   : chunk + chunk_header_size + std::uint64_t{length};
    const auto end = static_cast<std::size_t>(
        std::min<std::uint64_t>(declared_end, file.size()));
    position = end;
    const bool overruns = declared_end > file.size();
    if (!is_track) {
      if (overruns) {
        note(damage, carrier_damage{chunk,
                                    "a chunk of another type runs past "
                                    "the end of the file"});
      }
      continue;
    }
    const std::size_t number = tracks.size() + 1;
    const std::string name = "track " + std::to_string(number);
    if (number == named_tracks + 1) {
      note(damage, carrier_damage{chunk, name + " is past the " +
                                             track_count(named_tracks) +
                                             " the header names"});
    }
    if (overruns) {
      note(damage,
           carrier_damage{chunk, name + " runs past the end of the file"});
    }
    if (unfinished) {
      note(damage,
           carrier_damage{chunk, name + " has length 0, as an unfinished "
                                        "capture leaves it, and is read "
                                        "to the end of the file"});
    }
    tracks.push_back({number, chunk + chunk_header_size, end});
  }
  if (tracks.size() < named_tracks) {
    note(damage,
         carrier_damage{file.size(),
                        "the file ends after " + track_count(tracks.size()) +
                            " of the " + track_count(named_tracks) +
                            " the header names"});
  }
  return tracks;
}

}  // namespace

bool is_standard_midi_file(byte_span file) {
  return file.size() >= 4 && has_id(file, 0, "MThd");
}

std::variant<carried_messages, carrier_refusal> read_standard_midi_file(
    byte_span file) {
  if (!is_standard_midi_file(file)) {
    return carrier_refusal{"the file does not start with a header chunk"};
  }
  if (file.size() < header_chunk_size) {
    return carrier_refusal{"the header chunk is cut short"};
  }
  const std::uint32_t header_length = big_endian_u32_at(file, 4);
  if (header_length < 6) {
    return carrier_refusal{"the header chunk is shorter than 6 bytes"};
  }
  const std::uint32_t format = big_endian_u16_at(file, 8);
  if (format > 2) {
    return carrier_refusal{"format " + std::to_string(format) +
                           " is not a Standard MIDI File format"};
  }
  const std::size_t named_tracks = big_endian_u16_at(file, 10);

  carried_messages out;
  const std::uint64_t first_chunk =
      chunk_header_size + std::uint64_t{header_length};
  if (first_chunk > file.size()) {
    note(out.damage, carrier_damage{0,
                                    "the header chunk runs past the end "
                                    "of the file"});
  }
  const std::vector<track_extent> tracks =
      find_tracks(file, first_chunk, named_tracks, out.damage);

  // A first reading counts what the tracks send, for one allocation of the
  // runs; the second lists them, straight into the stream when the tracks
  // need no merge (format 2, or sends one track after another).
  std::vector<send_tally> tallies(tracks.size());
  std::size_t sends = 0;
  std::size_t runs = 0;
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    note(out.damage, read_track(file, tracks[t], tallies[t]));
    sends += tallies[t].sends;
    runs += tallies[t].runs;
  }
  out.reserve(runs);
  stream_writer writer(out);
  if (format == 2 || sends_in_file_order(tallies)) {
    for (const track_extent& track : tracks) read_track(file, track, writer);
  } else {
    send_merger merger(tracks.size(), sends, runs);
    for (const track_extent& track : tracks) read_track(file, track, merger);
    merger.write(writer);
  }
  return out;
}

}  // namespace velqora
