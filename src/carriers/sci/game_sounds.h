#ifndef VELQORA_CARRIERS_SCI_GAME_SOUNDS_H_
#define VELQORA_CARRIERS_SCI_GAME_SOUNDS_H_

#include "carriers/sci/game_files.h"
#include "carriers/song_carriers.h"
#include "songs/song.h"

namespace velqora {

// Every sound resource (type 4) of a Sierra game's folder, in number order,
// read by read_sound_resource and named "sound NNN" (three digits at
// least), its source saying where it lies ("sound 1 in RESOURCE.001
// (LZW)", "sound.001"): the map and its volumes, and loose sound files,
// which win over a volume's copy. A resource whose entry or packed data is
// damaged is a damaged song. False, with nothing sent, for a folder that
// has neither a resource map nor loose sound files.
bool read_game_sounds(game_files& files, const song_context& context,
                      song_sink& sink);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_SCI_GAME_SOUNDS_H_
