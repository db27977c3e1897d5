/*
 * Gathers controller values into MT-32 data set messages. `control` splits a controller number
 * into a queue and a role, stores address parts and data there, and calls `send` when the buffer
 * fills or a final byte comes. `send` frames the bytes and moves the address on. State carries
 * over from call to call until `start_song`, so controllers must come in song order.
 */
#include "carriers/miles_controllers.h"

#include <algorithm>
#include <vector>

namespace velqora {
namespace {

constexpr std::uint8_t first_controller = 32;
constexpr std::size_t controllers_per_queue = 5;
constexpr std::size_t data_controller = 3;
// The address controllers' place in the address, 7 bits each.
constexpr std::array<unsigned, 3> address_shift = {14, 7, 0};
// Past the highest 7-bit address, 7F 7F 7F, the address wraps round.
constexpr std::uint32_t address_mask = (1u << 21) - 1;

std::string queue_name(std::size_t number) {
  return "queue " + std::to_string(number + 1);
}

}  // namespace

void miles_controllers::start_song() { queues_ = {}; }

std::optional<std::string> miles_controllers::control(std::uint8_t number,
                                                      std::uint8_t value,
                                                      std::size_t event,
                                                      carried_messages& out) {
  // `number` must be one `takes` accepts, or the index leaves the three queues. Controller 40
  // gives index 8: queue index 1, role 3, a data byte of queue 2.
  const std::size_t index = number - first_controller;
  const std::size_t which = index / controllers_per_queue;
  const std::size_t role = index % controllers_per_queue;
  queue& q = queues_[which];
  if (role < data_controller) {
    const unsigned shift = address_shift[role];
    q.address =
        (q.address & ~(0x7Fu << shift)) | (std::uint32_t{value} << shift);
    q.address_set[role] = true;
    return std::nullopt;
  }
  if (!std::all_of(q.address_set.begin(), q.address_set.end(),
                   [](bool set) { return set; })) {
    return "sends controller data to " + queue_name(which) +
           " before its address is set";
  }
  if (q.held == 0) q.first_data = event;
  // The buffer never stays full: a final data byte always has its place.
  q.buffer[q.held] = value;
  if (role == data_controller) {
    if (++q.held == buffer_size) send(which, buffer_size, buffer_size, out);
  } else {
    // With 3 bytes held, the final byte makes a send of 4 and an advance of 3. A second final byte
    // then finds none held and sends 1 with no advance, to the same address.
    send(which, q.held + 1, q.held, out);
  }
  return std::nullopt;
}

void miles_controllers::send(std::size_t number, std::size_t count,
                             std::size_t advance, carried_messages& out) {
  queue& q = queues_[number];
  std::vector<std::uint8_t> message = {
      0xF0,
      0x41,
      0x10,
      0x16,
      0x12,
      static_cast<std::uint8_t>(q.address >> 14 & 0x7F),
      static_cast<std::uint8_t>(q.address >> 7 & 0x7F),
      static_cast<std::uint8_t>(q.address & 0x7F)};
  message.insert(message.end(), q.buffer.begin(),
                 q.buffer.begin() + static_cast<std::ptrdiff_t>(count));
  unsigned sum = 0;
  // The checksum covers address and data, not the five header bytes. Address 05 00 00 with data 01
  // sums to 6 and gives 122; the outer modulus turns 128 into 0, which fits 7 bits.
  for (std::size_t i = 5; i < message.size(); ++i) sum += message[i];
  message.push_back(static_cast<std::uint8_t>((128 - sum % 128) % 128));
  message.push_back(0xF7);
  out.add_made_bytes(message, q.first_data);
  q.address = (q.address + static_cast<std::uint32_t>(advance)) & address_mask;
  q.held = 0;
}

std::optional<std::string> miles_controllers::unsent() const {
  for (std::size_t number = 0; number < queues_.size(); ++number) {
    const std::size_t held = queues_[number].held;
    if (held > 0) {
      return "ends with " + std::to_string(held) +
             (held == 1 ? " byte" : " bytes") + " unsent in " +
             queue_name(number);
    }
  }
  return std::nullopt;
}

}  // namespace velqora
