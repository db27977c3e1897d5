#include "carriers/riff_midi.h"

#include <algorithm>
#include <optional>
#include <string>

#include "carriers/byte_order.h"
#include "carriers/standard_midi_file.h"

namespace velqora {
namespace {

constexpr std::size_t riff_header_size = 12;
constexpr std::size_t chunk_header_size = 8;

}  // namespace

bool is_riff_midi(byte_span file) {
  return file.size() >= riff_header_size && has_id(file, 0, "RIFF") &&
         has_id(file, 8, "RMID");
}

std::variant<carried_messages, carrier_refusal> read_riff_midi(byte_span file) {
  if (!is_riff_midi(file)) {
    return carrier_refusal{"the file does not start with a RIFF RMID header"};
  }
  std::optional<carrier_damage> damage;
  const auto note = [&damage](std::size_t offset, std::string fault) {
    if (!damage) damage = carrier_damage{offset, std::move(fault)};
  };
  // Writers disagree on whether the size counts the pad of an odd last
  // chunk, so only a size past the end of the file is damage.
  const std::uint64_t riff_end = 8 + std::uint64_t{u32_at(file, 4)};
  if (riff_end > file.size() + 1) {
    note(4, "the RIFF size runs past the end of the file");
  }
  std::size_t at = riff_header_size;
  while (at < file.size()) {
    if (file.size() - at < chunk_header_size) {
      note(at, "the file ends inside a chunk header");
      break;
    }
    const std::uint32_t size = u32_at(file, at + 4);
    const std::size_t data = at + chunk_header_size;
    const bool overruns = size > file.size() - data;
    if (has_id(file, at, "data")) {
      if (overruns) note(at, "the data chunk runs past the end of the file");
      const std::size_t held = overruns ? file.size() - data : size;
      auto reading = read_standard_midi_file(file.subspan(data, held));
      if (auto* refusal = std::get_if<carrier_refusal>(&reading)) {
        refusal->reason =
            "its data chunk is no Standard MIDI File: " + refusal->reason;
        return reading;
      }
      auto& carried = std::get<carried_messages>(reading);
      carried.shift(data);
      // The RIFF file's own damage comes first: it stands before the song.
      if (damage &&
          (!carried.damage || damage->offset <= carried.damage->offset)) {
        carried.damage = std::move(damage);
      }
      return reading;
    }
    if (overruns) {
      note(at, "a chunk runs past the end of the file");
      break;
    }
    // Chunks are padded to an even size.
    at = data + size + (size & 1);
  }
  return carrier_refusal{"it holds no data chunk"};
}

}  // namespace velqora
