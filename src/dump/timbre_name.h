#ifndef VELQORA_DUMP_TIMBRE_NAME_H_
#define VELQORA_DUMP_TIMBRE_NAME_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace velqora {

using byte_span = std::span<const std::uint8_t>;

// One name slot: up to 10 characters and a terminating zero byte, as the
// MT-32 stores a timbre name. Every name table is an array of these.
struct timbre_name {
  static constexpr std::size_t max_length = 10;

  std::array<char, max_length + 1> bytes{};

  constexpr std::string_view text() const {
    std::size_t n = 0;
    while (n < max_length && bytes[n] != '\0') ++n;
    return {bytes.data(), n};
  }

  // No name to show: empty, or spaces alone (a slot padded but never named).
  constexpr bool blank() const {
    return text().find_first_not_of(' ') == std::string_view::npos;
  }

  // The first 10 characters of `text`, up to its first zero byte.
  static constexpr timbre_name from_text(std::string_view text) {
    timbre_name name;
    for (std::size_t i = 0; i < max_length && i < text.size(); ++i) {
      if (text[i] == '\0') break;
      name.bytes[i] = text[i];
    }
    return name;
  }

  // A name field of a dump: the bytes up to the first zero, at most 10. The
  // field may be shorter than 10 bytes where the file ends inside it.
  static timbre_name from_field(byte_span field);
};

template <std::size_t N>
using name_table = std::array<timbre_name, N>;

// A table of the device's own names, built while compiling.
template <std::size_t N>
constexpr name_table<N> make_name_table(
    const std::array<std::string_view, N>& texts) {
  name_table<N> table{};
  for (std::size_t i = 0; i < N; ++i)
    table[i] = timbre_name::from_text(texts[i]);
  return table;
}

// Bytes of a dump that would break the line structure of the log or the
// instrument definition (carriage return, line feed) are written as spaces;
// every other byte stands as it is.
constexpr char printable_byte(std::uint8_t byte) {
  return (byte == '\r' || byte == '\n') ? ' ' : static_cast<char>(byte);
}

}  // namespace velqora

#endif  // VELQORA_DUMP_TIMBRE_NAME_H_
