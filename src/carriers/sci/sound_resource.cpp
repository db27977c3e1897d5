#include "carriers/sci/sound_resource.h"

namespace velqora {

song_entry read_sound_resource(byte_span, const song_context&) {
  song_entry entry;
  entry.what = song_entry::outcome::no_music;
  return entry;
}

std::optional<unsigned> sound_file_number(std::string_view, byte_span) {
  return std::nullopt;
}

byte_span sound_file_data(byte_span file) { return file; }

std::optional<sci_reverb_table> patch_reverb_table(byte_span) {
  return std::nullopt;
}

}  // namespace velqora
