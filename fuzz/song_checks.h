#ifndef VELQORA_FUZZ_SONG_CHECKS_H_
#define VELQORA_FUZZ_SONG_CHECKS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dump/timbre_name.h"
#include "songs/song.h"

namespace velqora::fuzzing {

// What the song targets hold the readers' songs and the song writer's files
// to. Built with the other checks (file_checks.h): without the fuzzing's
// coverage, so that the fuzzer spends its time on the readers.

// What one reader's songs obey beyond the song model's own rules.
struct song_rules {
  // The division every song has, or 0 for any but 0.
  std::uint16_t division = 0;
  // The tempo every song starts at, or 0 for any.
  std::uint32_t tempo = 0;
  // Whether the songs may carry tempo events: only a Standard MIDI File's
  // own tempo map has them.
  bool tempo_events = false;
  // Whether every marker is a loop point, "loopStart" or "loopEnd".
  bool loop_markers_only = true;
  // Whether a song played once leaves no note sounding: every note-on is
  // ended by a note-off, a note-on of velocity 0 or a controller that
  // silences its channel (120, 123 to 127) by the song's end tick.
  bool notes_end = false;
  // Whether the song's entry is named and has a source: a file's reader
  // names its songs, a resource's reader leaves that to its caller.
  bool named = true;
  // A channel message the game's driver never sends the device, or null.
  bool (*withheld)(byte_span message) = nullptr;
};

// The first way `entry` breaks the song model or `rules`, in words, or
// nothing when it breaks none:
// - a damaged entry has a reason, lower case first, without a final period;
// - a song of music has a note;
// - ticks never go back, and the end tick is the last event's or later;
// - every event's bytes lie within the song's data;
// - a channel message is a status byte 80-EF and its one or two data bytes,
//   each below 80;
// - a SysEx message runs from F0 to F7 and is no DT1 write without data
//   (which crashes Munt's emulator); the bytes between are sent as the
//   source holds them, as the game's driver sends them;
// - a tempo event has three bytes.
std::optional<std::string> song_entry_fault(const song_entry& entry,
                                            const song_rules& rules);

// The first way `file`, as write_song_midi wrote it from `music` named
// `song_name` with `names`'s set-up in front (`with_setup`), is not the
// Standard MIDI File its contract describes, or nothing:
// - an MThd of length 6, format 1, the song's division and a track count
//   that counts the MTrk chunks, whose lengths add up to the file's;
// - every event of a track whole and within it (deltas of at most four
//   bytes, channel messages with their status byte and data bytes below
//   80, SysEx events that end with F7), the track ending with its one
//   FF 2F 00;
// - the first track named `song_name`, starting at the set-up's tempo, then
//   the set-up's SysEx events, then the song's tempo where the song
//   starts, then the song's SysEx events, markers and tempo events at the
//   start plus their ticks, byte for byte; every track ending at the start
//   plus the song's end tick;
// - one track for each channel the song plays on, in channel order, named,
//   holding that channel's messages of the song at the start plus their
//   ticks, byte for byte.
std::optional<std::string> song_file_fault(std::string_view file,
                                           std::string_view song_name,
                                           const song& music, bool with_setup);

// A sink that ends the process, saying why, at the first song that breaks
// its rules.
class checking_sink final : public song_sink {
 public:
  explicit checking_sink(const song_rules& rules) : rules_(rules) {}
  void take(song_entry&& entry) override;
  std::size_t songs() const { return songs_; }

 private:
  song_rules rules_;
  std::size_t songs_ = 0;
};

}  // namespace velqora::fuzzing

#endif  // VELQORA_FUZZ_SONG_CHECKS_H_
