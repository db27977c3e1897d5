// The songs' archive, read back here field by field as the zip format lays
// it out (the end record, then the central directory it points at, then
// each local header the directory points at), with zlib's CRC-32 as the
// check of the archive's own.
#include "writers/song_zip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velqora {
namespace {

struct read_file {
  std::string name;
  std::string bytes;
  std::uint16_t flags = 0;
};

std::uint32_t field(std::string_view zip, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(zip.at(at + i));
  }
  return value;
}

std::uint32_t zlib_crc(std::string_view bytes) {
  return static_cast<std::uint32_t>(::crc32(
      ::crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()),
      static_cast<uInt>(bytes.size())));
}

// The files of `zip`, checked on the way: every field the writer promises,
// each local header agreeing with its directory entry, the files laid end
// to end from the start with the directory right after them and the end
// record right after it.
std::vector<read_file> unzip(std::string_view zip) {
  std::vector<read_file> files;
  EXPECT_GE(zip.size(), 22u);
  if (zip.size() < 22) return files;
  const std::size_t end = zip.size() - 22;
  EXPECT_EQ(field(zip, end, 4), 0x06054B50u);
  EXPECT_EQ(field(zip, end + 4, 4), 0u) << "disk numbers";
  const std::uint32_t count = field(zip, end + 8, 2);
  EXPECT_EQ(field(zip, end + 10, 2), count);
  const std::uint32_t directory_size = field(zip, end + 12, 4);
  const std::uint32_t directory = field(zip, end + 16, 4);
  EXPECT_EQ(field(zip, end + 20, 2), 0u) << "comment";
  EXPECT_EQ(directory + directory_size, end);

  std::size_t at = directory;
  std::size_t next_file = 0;
  for (std::uint32_t k = 0; k < count; ++k) {
    EXPECT_EQ(field(zip, at, 4), 0x02014B50u) << "entry " << k;
    EXPECT_EQ(field(zip, at + 4, 2), 20u) << "made by";
    EXPECT_EQ(field(zip, at + 6, 2), 20u) << "needed";
    const std::uint32_t flags = field(zip, at + 8, 2);
    EXPECT_EQ(field(zip, at + 10, 2), 0u) << "stored";
    EXPECT_EQ(field(zip, at + 12, 2), 0u) << "time";
    EXPECT_EQ(field(zip, at + 14, 2), 0x21u) << "1980-01-01";
    const std::uint32_t crc = field(zip, at + 16, 4);
    const std::uint32_t packed = field(zip, at + 20, 4);
    const std::uint32_t size = field(zip, at + 24, 4);
    const std::uint32_t name_size = field(zip, at + 28, 2);
    EXPECT_EQ(field(zip, at + 30, 2), 0u) << "extra";
    EXPECT_EQ(field(zip, at + 32, 2), 0u) << "comment";
    EXPECT_EQ(field(zip, at + 34, 4), 0u) << "disk, internal attributes";
    EXPECT_EQ(field(zip, at + 38, 4), 0u) << "external attributes";
    const std::uint32_t local = field(zip, at + 42, 4);
    const std::string name(zip.substr(at + 46, name_size));
    at += 46 + name_size;
    EXPECT_EQ(packed, size);

    EXPECT_EQ(local, next_file) << name;
    EXPECT_EQ(field(zip, local, 4), 0x04034B50u) << name;
    // From "version needed" to the name's length, the local header repeats
    // the directory's entry.
    EXPECT_EQ(zip.substr(local + 4, 26),
              zip.substr(at - 46 - name_size + 6, 26))
        << name;
    EXPECT_EQ(field(zip, local + 28, 2), 0u) << "local extra";
    EXPECT_EQ(zip.substr(local + 30, name_size), name);
    const std::size_t data = local + 30 + name_size;
    read_file file{name, std::string(zip.substr(data, size)),
                   static_cast<std::uint16_t>(flags)};
    EXPECT_EQ(crc, zlib_crc(file.bytes)) << name;
    next_file = data + size;
    files.push_back(std::move(file));
  }
  EXPECT_EQ(next_file, directory);
  EXPECT_EQ(at, end);
  return files;
}

TEST(song_zip, holds_each_file_as_given_in_order) {
  std::string noise;
  for (int i = 0; i < 70000; ++i) noise.push_back(static_cast<char>(i * 31));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"sound 001.mid", std::string("MThd\0\0\0\x06\0\x01\0\x02\0\x1E", 14)},
      {"empty.mid", ""},
      {"KYRA1A 02.mid", noise},
      {"Caf\xC3\xA9 theme.mid", "x"},
      {"SOUND/intro.mid", std::string(1, '\0')},
  };
  song_zip zip;
  for (const auto& [name, bytes] : cases) ASSERT_TRUE(zip.add(name, bytes));
  EXPECT_EQ(zip.size(), cases.size());
  const std::vector<read_file> files = unzip(zip.finish());
  ASSERT_EQ(files.size(), cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    EXPECT_EQ(files[k].name, cases[k].first);
    EXPECT_TRUE(files[k].bytes == cases[k].second) << files[k].name;
    const bool wide = files[k].name.find('\xC3') != std::string::npos;
    EXPECT_EQ(files[k].flags, wide ? 0x800 : 0) << files[k].name;
  }
}

TEST(song_zip, without_files_is_the_end_record_alone) {
  const std::string zip = song_zip().finish();
  EXPECT_EQ(zip, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  EXPECT_TRUE(unzip(zip).empty());
}

TEST(song_zip, the_same_files_give_the_same_archive) {
  song_zip first;
  song_zip second;
  for (song_zip* zip : {&first, &second}) {
    ASSERT_TRUE(zip->add("a.mid", "abc"));
    ASSERT_TRUE(zip->add("b.mid", "defg"));
  }
  EXPECT_EQ(first.finish(), second.finish());
  // The archive takes more after it is had.
  ASSERT_TRUE(first.add("c.mid", "h"));
  EXPECT_EQ(unzip(first.finish()).size(), 3u);
}

TEST(song_zip, refuses_a_file_past_the_count_the_format_holds) {
  song_zip zip;
  for (int k = 0; k < 0xFFFF; ++k) {
    ASSERT_TRUE(zip.add(std::to_string(k), "")) << k;
  }
  const std::string full = zip.finish();
  EXPECT_FALSE(zip.add("one more", "x"));
  EXPECT_EQ(zip.finish(), full);
  EXPECT_EQ(field(full, full.size() - 22 + 8, 2), 0xFFFFu);
}

}  // namespace
}  // namespace velqora
