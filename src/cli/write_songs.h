#ifndef VELQORA_CLI_WRITE_SONGS_H_
#define VELQORA_CLI_WRITE_SONGS_H_

#include <string_view>

#include "cli/console_log.h"

namespace velqora {

// --songs INPUT FOLDER, once the log is open: INPUT's set-up read as a
// conversion reads it, then each song of INPUT written into FOLDER as a
// Standard MIDI File with the set-up in front (write_song_midi), its line
// on the console and in the log. FOLDER is made when it is missing; no file
// in it is ever overwritten: when one of the songs' files is there already,
// nothing is written. An input without a set-up still has its songs
// written, without one. Returns the exit status: 0 when every song with
// music was written, 1 when the run was refused, a song was damaged or not
// written, or the input has no songs.
int write_input_songs(std::string_view input, std::string_view folder,
                      console_log& out);

}  // namespace velqora

#endif  // VELQORA_CLI_WRITE_SONGS_H_
