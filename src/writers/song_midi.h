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
// MT-32 as the game plays it: format 1, at the song's division, every
// channel event a full message (no running status), each event after the
// one before by a variable-length delta, events of one tick in the song's
// order.
//
// The first track is named `song_name` ("sound 001") and carries the
// bank's set-up, then the song's SysEx messages, markers and tempo map. The
// set-up's messages keep the set-up .mid's schedule (schedule_setup) to
// the millisecond: the track starts, at tick 0, at a tempo of division *
// 1000 us a quarter, which makes a tick a millisecond (division * 500, two
// ticks a millisecond, where that would not fit in three bytes); each
// message is one complete SysEx event (F0, its length, the bytes after F0)
// at its time; at the schedule's end, where the song starts, a tempo event
// sets the song's tempo. Every event of the song stands at the schedule's
// end plus its own tick, and every track ends there plus the song's end
// tick. A bank whose set-up holds no data has no set-up part: the first
// tempo is the song's, and the song starts at tick 0.
//
// Then one track per MIDI channel the song's channel events use, in channel
// order, holding that channel's events and named "Ch N: Program" by the
// channel (1 to 16) and the name of the first program it selects as the
// bank names it (readable_patch_name: "Ch 2: Harpsi 3"), "Ch 10: Rhythm"
// for the channel the bank's rhythm part listens on when it selects no
// program, or "Ch N" for another channel that selects none.
std::string write_song_midi(const bank& names, std::string_view song_name,
                            const song& music);

// The set-up's messages at their milliseconds in schedule_setup, as the
// songs' files carry them in front: made once for all the songs of an
// input rather than for each.
struct timed_setup {
  struct message {
    std::uint64_t time_ms = 0;
    std::vector<std::uint8_t> bytes;  // F0 ... F7
  };
  std::vector<message> messages;
  std::uint64_t end_ms = 0;
  // Whether the bank's set-up holds data: without, the songs start at 0.
  bool holds_data = false;
};
timed_setup time_setup(const bank& names);

// write_song_midi with the set-up's messages made already.
std::string write_song_midi(const bank& names, const timed_setup& setup,
                            std::string_view song_name, const song& music);

// What a list says of a song.
struct song_summary {
  // The song's length, played once, in milliseconds (rounded down): its
  // end tick on its clock, through its tempo events.
  std::uint64_t length_ms = 0;
  // MIDI channels 1 to 16 that the song sends channel messages on.
  std::vector<unsigned> channels;
  // Programs 1 to 128 that its program changes select, in the order first
  // selected, each once.
  std::vector<unsigned> programs;
};
song_summary summarize_song(const song& music);

// "m:ss" (seconds rounded down): "0:07", "12:41", "61:05" for an hour or
// more.
std::string song_length_text(std::uint64_t length_ms);

}  // namespace velqora

#endif  // VELQORA_WRITERS_SONG_MIDI_H_
