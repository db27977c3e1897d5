/*
 * Collects controller values in three queue buffers and turns each buffer that fills or is told to
 * send into one DT1 message. A song runs through start_song, then control for its events in order,
 * then unsent. All three work on queues_, so the effect of a controller depends on those before
 * it. Faults come back as text and leave the queues ready for the next event.
 */
#include "carriers/miles_controllers.h"

#include <algorithm>
#include <vector>

namespace velqora {
namespace {

constexpr std::uint8_t first_controller = 32;
constexpr std::size_t controllers_per_queue = 5;
constexpr std::size_t data_controller = 3;
constexpr std::size_t send_controller = 4;

std::string queue_name(std::size_t number) {
  return "queue " + std::to_string(number + 1);
}

}  // namespace

void miles_controllers::start_song() { queues_ = {}; }

std::optional<std::string> miles_controllers::control(std::uint8_t number,
                                                      std::uint8_t value,
                                                      std::size_t event,
                                                      carried_messages& out) {
  // The number must be one that takes accepts, or the queue index runs out of range. Controller 40
  // gives index 8: which 1 (queue 2), role 3, a data byte.
  const std::size_t index = number - first_controller;
  const std::size_t which = index / controllers_per_queue;
  const std::size_t role = index % controllers_per_queue;
  queue& q = queues_[which];
  // The address is read only at a send, so changing it while data is held redirects those bytes
  // too.
  if (role < data_controller) {
    q.address[role] = value;
    q.address_set[role] = true;
    return std::nullopt;
  }
  if (!std::all_of(q.address_set.begin(), q.address_set.end(),
                   [](bool set) { return set; })) {
    return "sends controller data to " + queue_name(which) +
           " before its address is set";
  }
  if (role == send_controller) return send(which, out);
  if (q.held == 0) q.first_data = event;
  q.buffer[q.held++] = value;
  // Sending at once when full keeps held below buffer_size between calls, so the store above stays
  // in bounds.
  if (q.held == buffer_size) return send(which, out);
  return std::nullopt;
}

std::optional<std::string> miles_controllers::send(std::size_t number,
                                                   carried_messages& out) {
  queue& q = queues_[number];
  if (q.held == 0) return std::nullopt;
  std::optional<std::string> fault;
  // The driver sends the address bytes as they stand. One past 7F is a
  // status byte on the wire: it ends the message there, and the MT-32
  // takes none of the data set. Masking it to 7 bits would make a write to
  // an address the driver never named, so the data set is left out.
  if (std::any_of(q.address.begin(), q.address.end(),
                  [](std::uint8_t byte) { return byte > 0x7F; })) {
    fault = "sends " + queue_name(number) + "'s data to address " +
            hex_byte(q.address[0]) + " " + hex_byte(q.address[1]) + " " +
            hex_byte(q.address[2]) + ", which has a byte over 7F";
  } else {
    std::vector<std::uint8_t> message = {0xF0, 0x41, 0x10, 0x16, 0x12};
    message.insert(message.end(), q.address.begin(), q.address.end());
    message.insert(message.end(), q.buffer.begin(), q.buffer.begin() + q.held);
    unsigned sum = 0;
    // The sum skips the five header bytes. Address 20 00 00 with data 41 sums to 97, giving
    // checksum 1F; the outer % 128 turns 128 into 0.
    for (std::size_t i = 5; i < message.size(); ++i) sum += message[i];
    message.push_back(static_cast<std::uint8_t>((128 - sum % 128) % 128));
    message.push_back(0xF7);
    out.add_made_bytes(message, q.first_data);
  }
  // This runs after a fault as well. Carries are by 8 bits: 05 00 70 plus 32 bytes becomes 05 00
  // 90, which the next send refuses unless the song sets a new address.
  std::uint32_t address = (std::uint32_t{q.address[0]} << 16) |
                          (std::uint32_t{q.address[1]} << 8) | q.address[2];
  address = (address + static_cast<std::uint32_t>(q.held)) & 0xFFFFFF;
  q.address = {static_cast<std::uint8_t>(address >> 16),
               static_cast<std::uint8_t>(address >> 8),
               static_cast<std::uint8_t>(address)};
  q.held = 0;
  return fault;
}

// Names only the first queue still holding bytes, and clears nothing.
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
