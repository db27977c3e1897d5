#include "carriers/song_carriers.h"

namespace velqora {

const song_format* find_song_format(std::string_view, byte_span) {
  return nullptr;
}

bool read_file_songs(std::string_view, byte_span, const song_context&,
                     song_sink&) {
  return false;
}

void read_folder_songs(game_files&, const song_context&, song_sink&) {}

}  // namespace velqora
