#include "carriers/smf_songs.h"

namespace velqora {

void read_smf_song(std::string_view, byte_span, song_sink&) {}
void read_riff_midi_song(std::string_view, byte_span, song_sink&) {}

}  // namespace velqora
