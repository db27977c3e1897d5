#include "carriers/xmidi_songs.h"

namespace velqora {

void read_xmidi_songs(std::string_view, byte_span, song_sink&) {}

}  // namespace velqora
