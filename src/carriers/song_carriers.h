#ifndef VELQORA_CARRIERS_SONG_CARRIERS_H_
#define VELQORA_CARRIERS_SONG_CARRIERS_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "carriers/sci/game_files.h"
#include "dump/timbre_name.h"
#include "songs/song.h"

namespace velqora {

// The reverb settings of a Sierra game's MT-32 patch resource: for each of
// its 11 entries the mode, time and level an SCI0 song's reverb controller
// (0x50) selects.
using sci_reverb_table = std::array<std::array<std::uint8_t, 3>, 11>;

// What a song reader needs besides the song's bytes.
struct song_context {
  // The game's reverb table, when the set-up is a Sierra patch resource.
  std::optional<sci_reverb_table> sci_reverb;
};

// A kind of file that holds songs: its name, how it is told by its bytes,
// and its reader, which hands each song to the sink in file order.
// `file_name` is the file's name as given, without folders: songs are
// named after it.
struct song_format {
  std::string_view name;  // "XMIDI file"
  bool (*recognises)(std::string_view file_name, byte_span file);
  void (*read)(std::string_view file_name, byte_span file,
               const song_context& context, song_sink& sink);
};

// The song format that takes `file`, or null.
const song_format* find_song_format(std::string_view file_name, byte_span file);

// The songs of one file: a Standard MIDI File or RIFF MIDI file (one song,
// named after the file), an XMIDI file (one song per sequence, "STEM NN"
// from 00, or the stem alone for a file of one bare sequence), a Sierra
// sound resource file ("sound.001", "1.snd": "sound 001", its source the
// file's name), a Westwood PAK archive (the songs of each member that is
// one of the other song files, named after the member, their sources led
// by "ARCHIVE: ", as "MUSIC.PAK: KYRA1A.XMI, song 2"). False, and nothing
// sent, when the file holds no kind of song.
bool read_file_songs(std::string_view file_name, byte_span file,
                     const song_context& context, song_sink& sink);

// The songs of a folder: for a Sierra game, every sound resource (type 4)
// in number order (read_game_sounds); then, for any folder, the songs of
// every XMIDI file and XMIDI member of a PAK archive in the folder and its
// sub-folders, in the order of files.names(), a loose file winning over an
// archive member of the same name (in any case). A file's path leads its
// songs' sources ("SOUND/KYRA1A.XMI, song 2", "SOUND/MUSIC.PAK: KYRA1A.XMI,
// song 2"). A file or member is read whole only when its first bytes say
// it is XMIDI, within largest_song; only the song being read is held.
void read_folder_songs(game_files& files, const song_context& context,
                       song_sink& sink);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_SONG_CARRIERS_H_
