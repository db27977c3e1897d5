#ifndef VELQORA_CARRIERS_XMIDI_SONGS_H_
#define VELQORA_CARRIERS_XMIDI_SONGS_H_

#include <string_view>

#include "dump/timbre_name.h"
#include "songs/song.h"

namespace velqora {

// The songs of an XMIDI file (is_xmidi), one per FORM XMID in file order,
// found as read_xmidi finds them, each handed to `sink` as soon as it is
// read: its events as the Miles MT-32 driver sends them when the song plays
// once, alone, from the device's power-on state (play_xmidi_events).
//
// Named "STEM NN" after `file_name`'s stem (no folders, no extension), NN
// counting from 00 (two digits at least), "KYRA1A 02", from "FILE_NAME,
// song N" ("KYRA1A.XMI, song 2"); a file that is one bare FORM XMID gives
// one song named the stem, from `file_name` itself. A song without a note
// has no music; one whose events cannot be read to their end-of-track, or
// without an EVNT chunk, is damaged, its reason the fault and its file
// offset ("ends inside an event at offset 0x1A4"), and the songs after it
// are read. Nothing for a file that is not XMIDI.
void read_xmidi_songs(std::string_view file_name, byte_span file,
                      song_sink& sink);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_XMIDI_SONGS_H_
