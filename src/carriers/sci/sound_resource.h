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
song_entry read_sound_resource(byte_span resource, const song_context& context);

// A loose sound resource file: "sound.NNN" (SCI0) or "NNN.snd" (SCI1 on)
// whose first byte is the sound type (0x84, or 4), and its number.
std::optional<unsigned> sound_file_number(std::string_view file_name,
                                          byte_span file);

// The data of a loose sound resource file, past its header.
byte_span sound_file_data(byte_span file);

// The reverb table of a Sierra MT-32 patch resource's data (past its
// resource header), in its classic layout; nothing for another layout.
std::optional<sci_reverb_table> patch_reverb_table(byte_span patch_data);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_SCI_SOUND_RESOURCE_H_
