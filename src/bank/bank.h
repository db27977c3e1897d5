#ifndef VELQORA_BANK_BANK_H_
#define VELQORA_BANK_BANK_H_

#include <string>

#include "dump/device_memory.h"
#include "dump/midi_channels.h"
#include "dump/patch_list.h"
#include "dump/rhythm_setup.h"

namespace velqora {

// Everything a names file says about one MT-32 set-up, as one reading of the
// dump found it. Writers only format this.
struct bank {
  // The display text or the file name, as the log shows it: trailing spaces
  // kept, carriage returns and line feeds made spaces.
  std::string title;
  // Exactly the names of the default instrument definition.
  patch_list patches{};
  // Keys 24 to 108.
  rhythm_key_names rhythm_keys{};
  midi_channels channels{};
  // What the input leaves in the device's memory, for the set-up files.
  device_memory setup{};
  // Whether the names of timbre and patch memory were placed by address
  // rather than taken in file order, as a device's bulk dump is read.
  bool timbres_placed_by_address = false;
  bool patches_placed_by_address = false;
};

}  // namespace velqora

#endif  // VELQORA_BANK_BANK_H_
