#include "dump/byte_scan.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace velqora {
namespace {

// Every length across the vector blocks and their tails, with the status
// byte at every place, and none; the sum covers exactly the bytes before it
// (modulo 256: the lanes of the vector sum wrap, the checksum needs 128).
TEST(ScanToStatus, FindsTheFirstStatusByteAndSumsWhatPrecedesIt) {
  for (std::size_t size = 0; size <= 150; ++size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
      bytes[i] = static_cast<std::uint8_t>((i * 37 + 11) % 128);
    }
    auto sum_before = [&](std::size_t end) {
      return std::accumulate(bytes.begin(), bytes.begin() + end,
                             std::uint64_t{0}) %
             256;
    };
    status_scan scan = scan_to_status(bytes.data(), size);
    EXPECT_EQ(scan.offset, size) << size;
    EXPECT_EQ(scan.sum % 256, sum_before(size)) << size;
    for (std::size_t at = 0; at < size; ++at) {
      const std::uint8_t kept = bytes[at];
      bytes[at] = 0x80;
      if (at + 1 < size) bytes[size - 1] = 0xF7;
      scan = scan_to_status(bytes.data(), size);
      EXPECT_EQ(scan.offset, at) << size << " " << at;
      EXPECT_EQ(scan.sum % 256, sum_before(at)) << size << " " << at;
      bytes[at] = kept;
      if (at + 1 < size) {
        bytes[size - 1] =
            static_cast<std::uint8_t>(((size - 1) * 37 + 11) % 128);
      }
    }
  }
}

}  // namespace
}  // namespace velqora
