#include "writers/setup_schedule.h"

#include "writers/setup_messages.h"

namespace velqora {

std::uint64_t setup_gap_ms(std::size_t size, bool reset) {
  const std::uint64_t wire = (std::uint64_t{size} * 32 + 99) / 100;
  const std::uint64_t gap = wire + 40;
  return reset && gap < 300 ? 300 : gap;
}

setup_schedule schedule_setup(const bank& names) {
  setup_schedule schedule;
  std::size_t offset = 0;
  for_each_setup_message(names, [&](const setup_message& message) {
    schedule.messages.push_back(
        {offset, message.size, schedule.end_ms, message.reset});
    offset += message.size;
    schedule.end_ms += setup_gap_ms(message.size, message.reset);
  });
  return schedule;
}

}  // namespace velqora
