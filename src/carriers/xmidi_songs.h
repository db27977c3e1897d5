#ifndef VELQORA_CARRIERS_XMIDI_SONGS_H_
#define VELQORA_CARRIERS_XMIDI_SONGS_H_

#include <string_view>

#include "dump/timbre_name.h"
#include "songs/song.h"

namespace velqora {

// The songs of an XMIDI file (is_xmidi), one per FORM XMID in file order,
// as the Miles MT-32 driver plays each once: see the definition for the
// rules. Named "STEM NN" after `file_name`'s stem, NN counting from 00 (two
// digits at least), or the stem alone for a file of one bare FORM XMID.
void read_xmidi_songs(std::string_view file_name, byte_span file,
                      song_sink& sink);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_XMIDI_SONGS_H_
