#ifndef VELQORA_WRITERS_SETUP_MESSAGES_H_
#define VELQORA_WRITERS_SETUP_MESSAGES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "bank/bank.h"
#include "dump/timbre_name.h"

namespace velqora {

// The most data bytes a DT1 message to the MT-32 may carry.
inline constexpr std::size_t largest_setup_data = 256;

// One framed DT1 message of a set-up: F0 41 10 16 12, the address, the
// data, the checksum, F7.
struct setup_message {
  std::array<std::uint8_t, 8 + largest_setup_data + 2> storage{};
  std::size_t size = 0;
  bool reset = false;

  byte_span bytes() const { return byte_span(storage).first(size); }
};

// Calls `send` with each data set that puts what the input left in the
// device's memory into an MT-32, in the order and pieces the device needs:
//
// - the display text the title was read from, when it was, so that the
//   set-up read back has the same title;
// - a reset, when the input reset the device;
// - the system area: master tune and reverb, the partial reserve's nine
//   bytes together, each part's channel alone (a write of several changes
//   only the first on early firmware), the master volume;
// - timbre memory, a slot a message; patch memory and the rhythm set-up in
//   messages of at most 256 bytes;
// - patch temp, a part a message (a write of several parts corrupts them on
//   early firmware); timbre temp, a part a message;
// - the display's final text, unless it is the title's text.
//
// Only bytes the input wrote are sent: a piece the input wrote with gaps
// takes a message for each stretch. Where the names were placed by address
// and the set-up's messages would be read in file order, as a device's bulk
// dump is, with another result, one message is sent in two so that the
// set-up reads back as it was read.
void for_each_setup_message(
    const bank& names, const std::function<void(const setup_message&)>& send);

}  // namespace velqora

#endif  // VELQORA_WRITERS_SETUP_MESSAGES_H_
