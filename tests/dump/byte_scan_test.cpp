#include "dump/byte_scan.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace velqora {
namespace {

// Every length across the vector blocks and their tails, with the status
// byte at every place, and none.
TEST(FindStatusByte, FindsTheFirstAtEveryPlace) {
  for (std::size_t size = 0; size <= 40; ++size) {
    std::vector<std::uint8_t> bytes(size, 0x7F);
    EXPECT_EQ(find_status_byte(bytes.data(), size), size) << size;
    for (std::size_t at = 0; at < size; ++at) {
      bytes[at] = 0x80;
      if (at + 1 < size) bytes[size - 1] = 0xF7;
      EXPECT_EQ(find_status_byte(bytes.data(), size), at) << size << " " << at;
      std::fill(bytes.begin(), bytes.end(), 0x7F);
    }
  }
}

TEST(ByteSum, AddsEveryByte) {
  std::vector<std::uint8_t> bytes(1000);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  }
  for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 33u, 999u, 1000u}) {
    const std::uint64_t expected =
        std::accumulate(bytes.begin(), bytes.begin() + size, std::uint64_t{0});
    EXPECT_EQ(byte_sum(bytes.data(), size), expected) << size;
  }
}

}  // namespace
}  // namespace velqora
