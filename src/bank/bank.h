#ifndef VELQORA_BANK_BANK_H_
#define VELQORA_BANK_BANK_H_

#include <optional>
#include <string>
#include <vector>

#include "dump/device_memory.h"
#include "dump/midi_channels.h"
#include "dump/patch_list.h"
#include "dump/rhythm_setup.h"
#include "songs/listed_song.h"

namespace velqora {

// Everything a names file says about one MT-32 set-up, as one reading of the
// dump found it. Writers only format this.
struct bank {
  // The display text or the file name, as the log shows it: trailing spaces
  // kept, carriage returns and line feeds made spaces.
  std::string title;
  // Each program named by what the device plays on it (played_patch): the
  // names of every output but the classic instrument definition.
  patch_list patches{};
  // A raw dump's classic reading, for its plain instrument definition
  // alone: file order for a dump of the bulk-dump shape, group A named only
  // with a key shift, rhythm and out-of-range entries keeping the slot's
  // name, messages cut short or with a wrong checksum read. Only a reading
  // by the classic rule (reading_rule::classic) has it.
  std::optional<patch_list> classic_patches;
  // Keys 24 to 108.
  rhythm_key_names rhythm_keys{};
  midi_channels channels{};
  // What the input leaves in the device's memory, for the set-up files.
  device_memory setup{};
  // Whether the input is one whose timbre and patch messages a raw dump's
  // classic reading would place by address rather than take in file order,
  // as a device's bulk dump is read: always, for a carrier other than a raw
  // dump. The set-up keeps such a reading of itself in place.
  bool timbres_placed_by_address = false;
  bool patches_placed_by_address = false;
  // The songs the input carries, for the listing and the JSON file: filled
  // by the front end (song_lister) when it has read them, else empty.
  std::vector<listed_song> songs;
};

}  // namespace velqora

#endif  // VELQORA_BANK_BANK_H_
