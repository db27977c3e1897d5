#ifndef VELQORA_CARRIERS_SMF_SONGS_H_
#define VELQORA_CARRIERS_SMF_SONGS_H_

#include <string_view>

#include "dump/timbre_name.h"
#include "songs/song.h"

namespace velqora {

// The music of a Standard MIDI File, as one song named after the file's
// stem: its channel events, SysEx messages and tempo map at their ticks,
// tracks merged as a player merges them.
void read_smf_song(std::string_view file_name, byte_span file,
                   song_sink& sink);

// The same for the Standard MIDI File inside a RIFF MIDI file.
void read_riff_midi_song(std::string_view file_name, byte_span file,
                         song_sink& sink);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_SMF_SONGS_H_
