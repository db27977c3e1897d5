#include "carriers/sci/game_sounds.h"

namespace velqora {

bool read_game_sounds(game_files&, const song_context&, song_sink&) {
  return false;
}

}  // namespace velqora
