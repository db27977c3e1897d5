#include "carriers/xmidi.h"

namespace velqora {

bool is_xmidi(byte_span) { return false; }

std::variant<carried_messages, carrier_refusal> read_xmidi(byte_span) {
  return carrier_refusal{"not yet read"};
}

}  // namespace velqora
