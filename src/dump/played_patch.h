#ifndef VELQORA_DUMP_PLAYED_PATCH_H_
#define VELQORA_DUMP_PLAYED_PATCH_H_

#include <array>
#include <cstdint>

#include "dump/custom_timbres.h"
#include "dump/message_scan.h"
#include "dump/patch_list.h"
#include "dump/preset_timbres.h"

namespace velqora {

// The name of what rhythm timbre 63 plays: nothing. The device shows an
// empty name; a list shows that the program is silent.
inline constexpr std::string_view silent_rhythm_timbre = "(no sound)";

// The timbre that the device plays on a program whose patch entry is
// `entry`, as the MT-32 reads it at a Program Change:
//   group 0: built-in A[number], whatever the key shift (key shift 0 only
//            transposes two octaves down);
//   group 1: built-in B[number];
//   group 2: memory timbre [number], its name as `customs` holds it;
//   group 3: the rhythm bank's timbre [number], R1 "Acou BD" to R63
//            "Bubble", and nothing at 63.
// A group past 3 acts as 3 and a number past 63 as 63, as the device takes
// a value past its range as the largest it allows. Every output names
// programs by this, except the classic instrument definition of a raw dump.
named_patch played_patch(const patch_entry& entry,
                         const name_table<preset_timbre_count>& presets,
                         const custom_timbre_catalog& customs);

// Patch memory as the device holds it after the data sets it took (those
// of `framed_message::device`), each placed by its address from the
// power-on state, the last write winning.
class device_patch_memory {
 public:
  device_patch_memory() : memory_(power_on_patch_memory()) {}

  // Takes a data set to patch memory that the device takes; any other is
  // the caller's to skip.
  void add(const dt1_message& message);

  // Every message given was of 256 data bytes: the shape of a
  // device's bulk dump, which a classic reading takes in file order.
  bool bulk_dump_shaped() const { return bulk_dump_shaped_; }

  // Each program named by what the device plays on it.
  patch_list played(const name_table<preset_timbre_count>& presets,
                    const custom_timbre_catalog& customs) const;

 private:
  patch_memory memory_;
  bool bulk_dump_shaped_ = true;
};

}  // namespace velqora

#endif  // VELQORA_DUMP_PLAYED_PATCH_H_
