#ifndef VELQORA_CARRIERS_MILES_CONTROLLERS_H_
#define VELQORA_CARRIERS_MILES_CONTROLLERS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "carriers/carried_messages.h"

namespace velqora {

// The MT-32 memory writes a Miles MT-32 driver makes from controllers 32-46,
// which form three queues of five: address high, middle and low, data byte,
// send (queue 1 32-36, queue 2 37-41, queue 3 42-46). A data byte joins the
// queue's buffer; a send, or a buffer reaching 32 bytes, sends the buffer as
// one DT1 data set to the queue's address and then moves the address on by
// the bytes sent, as a plain 24-bit integer.
//
// The state is a song's: a game may start its songs on their own and in any
// order, so a song cannot count on an address another song left behind.
// `start_song` forgets it all; a write to a queue whose address the song has
// not set is a fault, and is not taken.
class miles_controllers {
 public:
  static constexpr std::size_t buffer_size = 32;

  // Whether the driver takes controller `number` as a memory write.
  static bool takes(std::uint8_t number) {
    return number >= 32 && number <= 46;
  }

  void start_song();

  // Acts on controller `number` (one `takes`) with `value`, from the event
  // whose status byte is at `event`; the data sets it sends go into `out`.
  // On a fault, its words without the song ("sends controller data to queue
  // 2 before its address is set"); what the driver does with the write is
  // done all the same, short of sending to an address that is not there.
  std::optional<std::string> control(std::uint8_t number, std::uint8_t value,
                                     std::size_t event, carried_messages& out);

  // After the song's last event: its words for bytes a queue holds and no
  // send came for ("ends with 3 bytes unsent in queue 2"), as nothing sends
  // them.
  std::optional<std::string> unsent() const;

 private:
  struct queue {
    std::array<std::uint8_t, 3> address{};
    std::array<bool, 3> address_set{};
    std::array<std::uint8_t, buffer_size> buffer{};
    std::size_t held = 0;
    std::size_t first_data = 0;  // the file offset of the first byte's event
  };

  std::optional<std::string> send(std::size_t number, carried_messages& out);

  std::array<queue, 3> queues_;
};

}  // namespace velqora

#endif  // VELQORA_CARRIERS_MILES_CONTROLLERS_H_
