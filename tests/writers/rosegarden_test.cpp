#include "writers/rosegarden.h"

#include <gtest/gtest.h>

#include <string>

#include "names_file_reading.h"
#include "sample_bank.h"
#include "writers/gzip.h"

namespace velqora {
namespace {

using testing::crlf_lines;

TEST(WriteRosegardenDevice, AMelodicBankAndAPercussionBankWithItsKeyMapping) {
  bank names = testing::power_on_bank("A & B    ");
  const auto lines = crlf_lines(rosegarden_document(names));
  EXPECT_EQ(lines[4],
            "  <device id=\"0\" name=\"MT-32: A &amp; B\" direction=\"play\" "
            "variation=\"\" type=\"midi\">");
  EXPECT_EQ(lines[6],
            "    <bank name=\"A &amp; B\" percussion=\"false\" msb=\"0\" "
            "lsb=\"0\">");
  EXPECT_EQ(lines[7], "      <program id=\"0\" name=\"AcouPiano1\"/>");
  EXPECT_EQ(lines[135], "    </bank>");
  EXPECT_EQ(lines[137],
            "      <program id=\"0\" name=\"Rhythm\" keymapping=\"A &amp; B "
            "Rhythm\"/>");
  EXPECT_EQ(lines[139], "    <keymapping name=\"A &amp; B Rhythm\">");
  EXPECT_EQ(lines[140], "      <key number=\"35\" name=\"Acou BD\"/>");

  const auto inflated = testing::gunzip(write_rosegarden_device(names));
  ASSERT_TRUE(inflated.has_value());
  EXPECT_EQ(*inflated, rosegarden_document(names));
}

// Stored blocks hold 65,535 bytes at most: sizes on either side of a block's
// end, and none at all, inflate to what went in.
TEST(GzipStored, InflatesToTheBytesAtAnySize) {
  for (const std::size_t size : {0u, 1u, 65535u, 65536u, 131071u, 200000u}) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
      bytes[i] = static_cast<char>((i * 7919) >> 3);
    }
    const std::string gzip = gzip_stored(bytes);
    const auto inflated = testing::gunzip(gzip);
    ASSERT_TRUE(inflated.has_value()) << size;
    EXPECT_EQ(*inflated, bytes) << size;
    // A fixed header: no name, time 0, so the same bank gives the same file.
    EXPECT_EQ(gzip.substr(0, 10),
              std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\xFF", 10));
  }
}

}  // namespace
}  // namespace velqora
