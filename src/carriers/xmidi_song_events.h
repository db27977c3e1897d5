#ifndef VELQORA_CARRIERS_XMIDI_SONG_EVENTS_H_
#define VELQORA_CARRIERS_XMIDI_SONG_EVENTS_H_

#include <cstddef>
#include <optional>

#include "carriers/xmidi_events.h"
#include "dump/timbre_name.h"
#include "songs/song.h"

namespace velqora {

// Plays the events of one XMIDI EVNT chunk, [begin, end) of `file`, once
// from start to end-of-track into `out`, as the Miles MT-32 driver sends
// them (miles_mt32_driver), at 120 ticks a second:
//
// - Bytes below 80 where a status byte is due are delays, added up.
// - A note-on carries its duration; its note-off, 8n kk 00, comes at start +
//   duration, one tick for a duration of 0. One note-off waits per channel
//   and key: a key struck again while it sounds keeps the earlier end, and
//   when the new end is the earlier or the same, the sounding note is ended
//   right before the strike. A note-on of velocity 0 is a note-off, sent at
//   once, and the waiting one is dropped. At one tick the note-offs due go
//   first.
// - FOR (controller 116) and NEXT (117, 64 or more) are marked "loopStart"
//   and "loopEnd"; the song plays straight through them.
// - An F0 event is sent whole (F7 added when its bytes lack one); an F7
//   escape only when it holds one whole F0 ... F7 message.
// - Meta events are not sent; tempo events change nothing, as the Miles
//   converter already timed the events in 1/120 s. End-of-track ends the
//   song: `out.end_tick` is its tick, or the last note-off's if later.
//
// A fault stops the reading, and is returned with its file offset.
std::optional<song_fault> play_xmidi_events(byte_span file, std::size_t begin,
                                            std::size_t end, song& out);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_XMIDI_SONG_EVENTS_H_
