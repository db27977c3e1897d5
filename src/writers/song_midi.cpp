#include "writers/song_midi.h"

namespace velqora {

std::string write_song_midi(const bank&, std::string_view, const song&) {
  return {};
}

song_summary summarize_song(const song&) { return {}; }

std::string song_length_text(std::uint64_t) { return {}; }

}  // namespace velqora
