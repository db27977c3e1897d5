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
// final data byte (queue 1 32-36, queue 2 37-41, queue 3 42-46). The address
// is the MT-32's own, 7 bits a byte. A data byte joins the queue's buffer,
// and a buffer reaching 32 bytes is sent as one DT1 data set to the queue's
// address, which then moves on by the 32 bytes. A final data byte joins the
// buffer as its last byte and sends it; the address then moves on by the
// bytes before the final one, so that it stands at the final byte's own
// address, and a second final data byte writes there again. The address
// moves on with the 7-bit carry, from low to middle to high.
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
  // 2 before its address is set"), and the write is not taken.
  std::optional<std::string> control(std::uint8_t number, std::uint8_t value,
                                     std::size_t event, carried_messages& out);

  // After the song's last event: its words for bytes a queue holds and no
  // send came for ("ends with 3 bytes unsent in queue 2"), as nothing sends
  // them.
  std::optional<std::string> unsent() const;

 private:
  struct queue {
    // high * 16384 + middle * 128 + low.
    std::uint32_t address = 0;
    std::array<bool, 3> address_set{};
    std::array<std::uint8_t, buffer_size> buffer{};
    std::size_t held = 0;
    std::size_t first_data = 0;  // the file offset of the first byte's event
  };

  // Sends the `count` bytes of queue `number`'s buffer, then moves its
  // address on by `advance` and empties it.
  void send(std::size_t number, std::size_t count, std::size_t advance,
            carried_messages& out);

  std::array<queue, 3> queues_;
};

}  // namespace velqora

#endif  // VELQORA_CARRIERS_MILES_CONTROLLERS_H_
