/*
 * Checks that read_whole takes input of exactly the cap's size and refuses one byte more, telling
 * the caller that size was the reason.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cli/load_dump.h"
#include "dump/byte_source.h"

namespace velqora {
namespace {

using bytes = std::vector<std::uint8_t>;

struct whole_case {
  std::size_t size;
  std::size_t cap;
  bool read;
  bool too_large;
};

TEST(ReadWhole, ReadsUpToTheCapAndRefusesPastIt) {
  const whole_case cases[] = {
      {0, 0, true, false},
      {100000, 100000, true, false},
      {100001, 100000, false, true},
      {200000, 100000, false, true},
  };
  for (const auto& c : cases) {
    bytes input(c.size);
    for (std::size_t i = 0; i < input.size(); ++i) {
      input[i] = static_cast<std::uint8_t>(i * 7);
    }
    memory_source source(input, 3000);
    // Both results start out wrong: leftover bytes show whether read is replaced or appended to,
    // and the inverted flag shows whether too_large is set on success as well.
    bytes read = {1, 2, 3};
    bool too_large = !c.too_large;
    EXPECT_EQ(read_whole(source, c.cap, read, too_large), c.read) << c.size;
    EXPECT_EQ(too_large, c.too_large) << c.size;
    if (c.read) {
      EXPECT_EQ(read, input) << c.size;
    }
  }
}

}  // namespace
}  // namespace velqora
