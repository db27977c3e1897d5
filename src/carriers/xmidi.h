#ifndef VELQORA_CARRIERS_XMIDI_H_
#define VELQORA_CARRIERS_XMIDI_H_

#include <variant>

#include "carriers/carried_messages.h"
#include "dump/timbre_name.h"

namespace velqora {

// A Miles Sound System XMIDI file: "FORM" with form type "XDIR" or "XMID",
// or "CAT " with "XMID", whatever its name.
bool is_xmidi(byte_span file);

// The MT-32 set-up an XMIDI file's songs send, in play order, song after
// song: F0 events as F0 and their bytes, F7 escapes as their bytes, and the
// writes of the Miles controllers 32-46 as the DT1 data sets the driver
// sends for them. The first damage is kept; what comes before it is read.
//
// Every FORM XMID is read, in file order, whatever song count the INFO
// chunk names; a chunk running past its container or the file is read as
// far as it goes. Each song starts with the controller queues empty and
// without addresses (see miles_controllers). A file without any FORM XMID
// is refused.
std::variant<carried_messages, carrier_refusal> read_xmidi(byte_span file);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_XMIDI_H_
