#ifndef VELQORA_CARRIERS_SMF_SONGS_H_
#define VELQORA_CARRIERS_SMF_SONGS_H_

#include <string_view>

#include "dump/timbre_name.h"
#include "songs/song.h"

namespace velqora {

// The music of a Standard MIDI File, as one song named after the file's
// stem (its name without folders and extension), its source the name as
// given. The song keeps the file's division, at 500,000 us a quarter until
// the file's own tempo events say otherwise, and holds at their ticks:
// every channel event as a full message (running status undone), every
// whole SysEx message (an F0 event and its continuation packets, at the F0
// event's tick; an escape holding one F0 ... F7 message), tempo events and
// markers (FF 06). Other meta events, escapes of other bytes and messages
// broken off before their F7 are left out.
//
// Formats 0 and 1 merge the tracks by tick, ties going to the lower track
// and, within a track, to the earlier event; format 2 plays its tracks one
// after the other. The song ends at the latest end-of-track event.
//
// A damaged track is read up to its damage, as read_standard_midi_file
// reads it. The song is damaged, with the reason, when the header cannot
// be read, the division counts SMPTE frames or is 0, or damage leaves no
// note; a file without notes has no music.
void read_smf_song(std::string_view file_name, byte_span file, song_sink& sink);

// The same for the Standard MIDI File in the first "data" chunk of a RIFF
// MIDI file; a file without one is damaged.
void read_riff_midi_song(std::string_view file_name, byte_span file,
                         song_sink& sink);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_SMF_SONGS_H_
