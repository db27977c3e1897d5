#include "dump_builder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velqora::dump_builder {
namespace {

TEST(DumpBuilder, ChecksumMakesAddressAndDataSumToZero) {
  // A Roland GS reset: F0 41 10 42 12 40 00 7F 00 41 F7.
  EXPECT_EQ(roland_checksum(bytes{0x40, 0x00, 0x7F, 0x00}), 0x41);
  EXPECT_EQ(roland_checksum(bytes{}), 0x00);
  EXPECT_EQ(roland_checksum(bytes{0x80}), 0x00);
  const bytes message = dt1_message({0x05, 0x01, 0x02}, bytes{0x7F, 0x7F});
  EXPECT_EQ(message, (bytes{0xF0, 0x41, 0x10, 0x16, 0x12, 0x05, 0x01, 0x02,
                            0x7F, 0x7F, 0x7A, 0xF7}));
}

TEST(DumpBuilder, CompilesScripts) {
  std::string error;
  const auto dump = compile_script(
      "# comment\n"
      "raw F0 \"A\\\"\\r\\n\\x7f\" 00*3  # trailing comment\n"
      "dt1 05 00 00 patch:2:7:24\n"
      "  \"ab\"/4\r\n",
      error);
  ASSERT_TRUE(dump) << error;
  bytes expected = {0xF0, 'A', '"', '\r', '\n', 0x7F, 0, 0, 0};
  const bytes data = {2, 7, 24, 50, 12, 0, 1, 0, 'a', 'b', ' ', ' '};
  const bytes message = dt1_message({0x05, 0x00, 0x00}, data);
  expected.insert(expected.end(), message.begin(), message.end());
  EXPECT_EQ(*dump, expected);
  EXPECT_EQ(compile_script("raw timbre:Lead_1", error)->size(), 246u);
  EXPECT_EQ(*compile_script("dt1-wrong-checksum 05 01 02 7F 7F", error),
            (bytes{0xF0, 0x41, 0x10, 0x16, 0x12, 0x05, 0x01, 0x02, 0x7F, 0x7F,
                   0x7B, 0xF7}));
}

TEST(DumpBuilder, NamesTheLineOfAFault) {
  const std::pair<const char*, const char*> cases[] = {
      {"raw F0\nraw G1\n", "line 2: bad item G1"},
      {"  F0\n", "line 1: continuation without a directive"},
      {"send F0\n", "line 1: unknown directive send"},
      {"dt1 05 00\n", "line 1: dt1 needs a three-byte address"},
      {"raw \"open\n", "line 1: unterminated text"},
      {"raw patch:1:x:2\n", "line 1: bad patch entry patch:1:x:2"},
  };
  for (const auto& [script, message] : cases) {
    std::string error;
    EXPECT_FALSE(compile_script(script, error)) << script;
    EXPECT_EQ(error, message) << script;
  }
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DumpBuilder, TheBundledExampleIsItsScriptCompiled) {
  std::string error;
  const auto dump = compile_script(
      read_file(VELQORA_SOURCE_DIR "/examples/demo.dump"), error);
  ASSERT_TRUE(dump) << error;
  const std::string shipped =
      read_file(VELQORA_SOURCE_DIR "/examples/demo.syx");
  EXPECT_EQ(std::string(dump->begin(), dump->end()), shipped);
}

}  // namespace
}  // namespace velqora::dump_builder
