#ifndef VELQORA_WRITERS_SONG_MIDI_H_
#define VELQORA_WRITERS_SONG_MIDI_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"
#include "songs/song.h"

namespace velqora {

// A song as a Standard MIDI File that any sequencer or player sends to an
// MT-32 as the game plays it: format 1, at the song's division.
//
// The first track is named after the song ("sound 001") and carries the
// bank's set-up, then the song's SysEx messages, markers and tempo map. The
// set-up's messages keep the set-up .mid's schedule (schedule_setup) to
// the millisecond: the track starts at a tempo that makes a tick a
// millisecond, and at the schedule's end, where the song starts, changes
// to the song's tempo. Then one track per MIDI channel the song uses, in
// channel order, named "Ch N: Program" by the channel (1 to 16) and the
// name of the program it first plays as the bank names it ("Ch 2: Harpsi 3"),
// "Ch 10: Rhythm" for the channel the set-up's rhythm part listens on, or
// "Ch N" when the channel plays no program. Every event of the song stands
// at the schedule's end plus its own tick. Without a set-up, the song
// starts at tick 0.
std::string write_song_midi(const bank& names, std::string_view song_name,
                            const song& music);

// What a list says of a song.
struct song_summary {
  // The song's length, played once, in milliseconds.
  std::uint64_t length_ms = 0;
  // MIDI channels 1 to 16 that the song sends channel messages on.
  std::vector<unsigned> channels;
  // Programs 1 to 128 that its program changes select, in the order first
  // selected, each once.
  std::vector<unsigned> programs;
};
song_summary summarize_song(const song& music);

// "m:ss" (seconds rounded down): "0:07", "12:41".
std::string song_length_text(std::uint64_t length_ms);

}  // namespace velqora

#endif  // VELQORA_WRITERS_SONG_MIDI_H_
