#ifndef VELQORA_CARRIERS_SCI_SOUND_RESOURCE_H_
#define VELQORA_CARRIERS_SCI_SOUND_RESOURCE_H_

#include <optional>
#include <string_view>

#include "carriers/song_carriers.h"
#include "dump/timbre_name.h"
#include "songs/song.h"

namespace velqora {

// A sound resource's data (past any resource header) as the game's MT-32
// driver plays it once: the outcome, and for music the song; `name` and
// `source` are left for the caller.
//
// The layout is told from the data: a track list (SCI1 on, some SCI01),
// else SCI0's 0x21-byte header, else the earliest 0x11-byte one. The song
// runs at 60 ticks a second (division 30, tempo 500,000) and ends at the
// end marker (SCI0) or the last channel's (track lists).
//   SCI0: the channels whose play mask has 0x01, with 9 and 15; at tick 0
//   the part assignment (a DT1 to 10 00 0D: part i on channel i when its
//   mask has 0x01, the rhythm part on 9 when channel 9's voice count has
//   0x80, else 10). The earliest driver sends channels 1 to 9 only.
//   Track lists: the track for device 0C, its channels merged by time (ties
//   in track order) and mapped onto MT-32 channels: 9 stays, a "do not
//   remap" channel keeps its number, the others take the highest free ones
//   of 1 to 8 in their order; "do not map" and "start muted" channels are
//   not heard, and controller 4E mutes and unmutes a channel.
// Never sent: channel 15 (a program change 127 there is the loop point:
// markers "loopStart" there and "loopEnd" at the end), controllers 4B, 4C,
// 4E, 52, 60, aftertouch, program changes on 9 or repeating the channel's.
// Controller 50 selects an entry of context.sci_reverb, sent as a DT1 to
// 10 00 01 when it changes the song's reverb. No notes: no_music, or
// digital for an SCI0 resource flagged 2, a channel starting FE or a track
// for device F0. Damage gives the fault in words ("the events end without
// an end marker (FC)"; "channel 2 of the MT-32 track: ...").
song_entry read_sound_resource(byte_span resource, const song_context& context);

// The number of a loose sound resource file: "sound.NNN" (SCI0) or "NNN.snd"
// (SCI1 on), in any case, whose first byte is the sound type (0x84, or 4)
// and whose header (2 + its second byte) fits in it; nothing for another.
std::optional<unsigned> sound_file_number(std::string_view file_name,
                                          byte_span file);

// The data of a loose sound resource file, past its header.
byte_span sound_file_data(byte_span file);

// The reverb table of a Sierra MT-32 patch resource's data (past its
// resource header), in its classic layout: the 33 bytes at 74, stored
// column by column (entry i is bytes 74 + i, 85 + i, 96 + i). Nothing for
// the later layout or data in neither.
std::optional<sci_reverb_table> patch_reverb_table(byte_span patch_data);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_SCI_SOUND_RESOURCE_H_
