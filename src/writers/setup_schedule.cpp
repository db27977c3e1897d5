/*
 * Turns message sizes into send times: one walk keeps a running clock, and schedule_setup records
 * what that walk hands out.
 */
#include "writers/setup_schedule.h"

namespace velqora {

std::uint64_t setup_gap_ms(std::size_t size, bool reset) {
  // Adding 99 rounds up: 10 bytes give 419 / 100 = 4 ms, so a gap of 44.
  const std::uint64_t wire = (std::uint64_t{size} * 32 + 99) / 100;
  const std::uint64_t gap = wire + 40;
  // For a reset 300 is a floor, so a longer gap stands.
  return reset && gap < 300 ? 300 : gap;
}

std::uint64_t for_each_timed_setup_message(
    const bank& names,
    const std::function<void(const setup_message&, std::uint64_t time_ms)>&
        send) {
  std::uint64_t time_ms = 0;
  for_each_setup_message(names, [&](const setup_message& message) {
    // Called before the gap is added, so the first message is at 0 and the end includes the last
    // gap.
    send(message, time_ms);
    time_ms += setup_gap_ms(message.size, message.reset);
  });
  return time_ms;
}

setup_schedule schedule_setup(const bank& names) {
  setup_schedule schedule;
  std::size_t offset = 0;
  schedule
      .end_ms = for_each_timed_setup_message(names, [&](const setup_message&
                                                            message,
                                                        std::uint64_t time_ms) {
    schedule.messages.push_back({offset, message.size, time_ms, message.reset});
    offset += message.size;
  });
  return schedule;
}

}  // namespace velqora
