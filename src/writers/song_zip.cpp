#include "writers/song_zip.h"

#include <algorithm>
#include <limits>

#include "writers/gzip.h"

namespace velqora {
namespace {

// The fields every header shares: "version needed to extract" 2.0 (the
// first version with folders in names), and an MS-DOS host, so that
// readers give each file the ordinary permissions of the platform.
constexpr std::uint16_t zip_version = 20;
constexpr std::uint16_t utf8_name_flag = 1u << 11;
constexpr std::uint16_t stored_method = 0;
// 1980-01-01 00:00:00 in MS-DOS form: day 1, month 1, year 0 from 1980.
constexpr std::uint16_t dos_time = 0;
constexpr std::uint16_t dos_date = (1u << 5) | 1u;

constexpr std::size_t local_header_size = 30;
constexpr std::uint64_t largest_offset =
    std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t largest_count = 0xFFFF;

void put(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

std::uint16_t flags_of(std::string_view name) {
  const bool wide = std::any_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x80;
  });
  return wide ? utf8_name_flag : 0;
}

// The fields a local header and a central directory entry share, from
// "version needed" to the name's length.
void put_common(std::string& out, std::string_view name, std::uint32_t crc,
                std::uint32_t size) {
  put(out, zip_version, 2);
  put(out, flags_of(name), 2);
  put(out, stored_method, 2);
  put(out, dos_time, 2);
  put(out, dos_date, 2);
  put(out, crc, 4);
  put(out, size, 4);  // compressed: stored, the same
  put(out, size, 4);
  put(out, static_cast<std::uint32_t>(name.size()), 2);
}

}  // namespace

bool song_zip::add(std::string_view name, std::string_view bytes) {
  const std::uint64_t end =
      files_.size() + local_header_size + name.size() + bytes.size();
  // The directory's entries are 46 bytes and the name, its end record 22.
  const std::uint64_t directory = directory_size_ + 46 + name.size();
  if (entries_.size() >= largest_count || name.size() > 0xFFFF ||
      end + directory + 22 > largest_offset) {
    return false;
  }
  directory_size_ = directory;
  entry added{std::string(name), crc32_of(bytes),
              static_cast<std::uint32_t>(bytes.size()),
              static_cast<std::uint32_t>(files_.size())};
  put(files_, 0x04034B50u, 4);
  put_common(files_, name, added.crc, added.size);
  put(files_, 0, 2);  // extra field
  files_ += name;
  files_ += bytes;
  entries_.push_back(std::move(added));
  return true;
}

std::string song_zip::finish() const {
  std::string out = files_;
  const auto directory_offset = static_cast<std::uint32_t>(out.size());
  for (const entry& e : entries_) {
    put(out, 0x02014B50u, 4);
    put(out, zip_version, 2);  // made by: MS-DOS, 2.0
    put_common(out, e.name, e.crc, e.size);
    put(out, 0, 2);  // extra field
    put(out, 0, 2);  // comment
    put(out, 0, 2);  // disk number
    put(out, 0, 2);  // internal attributes
    put(out, 0, 4);  // external attributes
    put(out, e.offset, 4);
    out += e.name;
  }
  const auto directory_size =
      static_cast<std::uint32_t>(out.size() - directory_offset);
  const auto count = static_cast<std::uint32_t>(entries_.size());
  put(out, 0x06054B50u, 4);
  put(out, 0, 2);  // this disk
  put(out, 0, 2);  // the directory's disk
  put(out, count, 2);
  put(out, count, 2);
  put(out, directory_size, 4);
  put(out, directory_offset, 4);
  put(out, 0, 2);  // comment
  return out;
}

}  // namespace velqora
