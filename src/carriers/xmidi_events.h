#ifndef VELQORA_CARRIERS_XMIDI_EVENTS_H_
#define VELQORA_CARRIERS_XMIDI_EVENTS_H_

#include <cstddef>
#include <optional>
#include <string>

#include "carriers/carried_messages.h"
#include "carriers/miles_controllers.h"

namespace velqora {

// A fault in a song's events: its file offset, and its words without the
// song ("ends inside an event").
struct song_fault {
  std::size_t offset = 0;
  std::string what;
};

// Reads the events of an XMIDI EVNT chunk, [begin, end) of the file, into
// `out`: F0 events as F0 and their bytes, F7 escapes as their bytes, and the
// writes of controllers 32-46 through `controllers`. Returns the first fault
// met: only it is reported, and keeping no more holds memory still however
// many faults a song has. A controller's fault leaves the walk going on;
// any other ends it, as does the end-of-track event. A chunk without an
// end-of-track event is a fault at `end`.
std::optional<song_fault> read_xmidi_events(byte_span file, std::size_t begin,
                                            std::size_t end,
                                            carried_messages& out,
                                            miles_controllers& controllers);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_XMIDI_EVENTS_H_
