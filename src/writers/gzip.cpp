#include "writers/gzip.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace velqora {
namespace {

constexpr std::array<std::uint32_t, 256> crc_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

void little_endian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

// The most a stored block holds: its length is 16 bits.
constexpr std::size_t largest_block = 0xFFFF;

}  // namespace

std::uint32_t crc32_of(std::string_view bytes) {
  static constexpr auto table = crc_table();
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char b : bytes) {
    c = table[(c ^ static_cast<std::uint8_t>(b)) & 0xFF] ^ (c >> 8);
  }
  return c ^ 0xFFFFFFFFu;
}

std::string gzip_stored(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / largest_block * 5 + 23);
  // Magic, deflate, no flags, time 0, no extra flags, system unknown.
  out.append("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\xFF", 10);
  std::size_t at = 0;
  do {
    const std::size_t length = std::min(bytes.size() - at, largest_block);
    const bool last = at + length == bytes.size();
    // BFINAL, BTYPE 00 (stored); the rest of the byte is padding.
    out.push_back(last ? '\x01' : '\x00');
    little_endian(out, static_cast<std::uint32_t>(length), 2);
    little_endian(out, static_cast<std::uint32_t>(~length & 0xFFFF), 2);
    out.append(bytes.substr(at, length));
    at += length;
  } while (at < bytes.size());
  little_endian(out, crc32_of(bytes), 4);
  // The size modulo 2^32, as the format has it.
  little_endian(out, static_cast<std::uint32_t>(bytes.size()), 4);
  return out;
}

}  // namespace velqora
