#include "carriers/westwood_pak.h"

#include <algorithm>
#include <string_view>

#include "carriers/byte_order.h"

namespace velqora {
namespace {

constexpr std::size_t offset_size = 4;
// An entry of a one-character name: its offset, the character and the NUL.
constexpr std::size_t smallest_entry = offset_size + 2;

// The member ScummVM adds to an archive for its own links.
constexpr std::string_view scummvm_links = "LINKLIST";

// A character of a DOS file name as games store them: printable ASCII
// without the space.
bool is_name_character(std::uint8_t c) { return c > 0x20 && c < 0x7F; }

// The first offset of the file, and whether it is big-endian: a
// little-endian reading past the end of the file tells the Amiga variant.
struct first_offset {
  std::uint64_t value = 0;
  bool big_endian = false;
};

first_offset read_first_offset(byte_span head, std::uint64_t file_size) {
  const std::uint32_t little = u32_at(head, 0);
  if (little <= file_size) return {little, false};
  return {big_endian_u32_at(head, 0), true};
}

carrier_refusal not_ended_within(std::size_t bytes) {
  return carrier_refusal{"the index does not end within its first " +
                         std::to_string(bytes) + " bytes"};
}

}  // namespace

bool looks_like_pak(byte_span head, std::uint64_t file_size) {
  head = head.first(std::min(head.size(), pak_head_size));
  if (head.size() < smallest_entry) return false;
  const std::uint64_t first = read_first_offset(head, file_size).value;
  if (first < smallest_entry || first > file_size) return false;
  const std::size_t end =
      static_cast<std::size_t>(std::min<std::uint64_t>(head.size(), first));
  std::size_t at = offset_size;
  while (at < end && head[at] != 0) {
    if (!is_name_character(head[at])) return false;
    ++at;
  }
  // A name of one character at least, which ends before the first member
  // or goes on past the bytes looked at.
  return at > offset_size && at < first;
}

std::variant<pak_index, carrier_refusal> read_pak_index(
    byte_span head, std::uint64_t file_size) {
  head = head.first(static_cast<std::size_t>(
      std::min<std::uint64_t>({head.size(), pak_index_limit, file_size})));
  if (head.size() < offset_size) {
    return carrier_refusal{"the file is too short to hold an index"};
  }
  const first_offset start = read_first_offset(head, file_size);
  const std::uint64_t first = start.value;
  const auto offset_at = [head, start](std::size_t at) {
    return start.big_endian ? big_endian_u32_at(head, at) : u32_at(head, at);
  };
  // The index lies before the first member; past `head`, it has not ended
  // within the bytes a real index takes.
  const std::size_t index_end =
      static_cast<std::size_t>(std::min<std::uint64_t>(head.size(), first));
  pak_index index;
  index.big_endian = start.big_endian;
  std::vector<pak_member>& members = index.members;
  std::uint64_t last_end = file_size;
  std::size_t at = 0;
  while (at != first) {
    if (first - at < offset_size) {
      return carrier_refusal{"the index runs into the first member"};
    }
    if (head.size() - at < offset_size) return not_ended_within(head.size());
    const std::uint64_t offset = offset_at(at);
    at += offset_size;
    if (at == first || offset == 0 || offset == file_size) break;
    if (offset > file_size) {
      return carrier_refusal{"an offset points past the end of the file"};
    }
    if (!members.empty() && offset < members.back().offset) {
      return carrier_refusal{"an offset is smaller than the one before it"};
    }
    const auto name_start = head.begin() + static_cast<std::ptrdiff_t>(at);
    const auto name_end = std::find(
        name_start, head.begin() + static_cast<std::ptrdiff_t>(index_end), 0);
    if (name_end == head.begin() + static_cast<std::ptrdiff_t>(index_end)) {
      if (index_end == first) {
        return carrier_refusal{"a name runs into the first member"};
      }
      return not_ended_within(head.size());
    }
    at += static_cast<std::size_t>(name_end - name_start) + 1;
    if (name_end == name_start) {
      last_end = offset;
      break;
    }
    if (!members.empty()) members.back().size = offset - members.back().offset;
    members.push_back({std::string(name_start, name_end), offset, 0});
  }
  if (!members.empty()) members.back().size = last_end - members.back().offset;
  std::erase_if(members, [](const pak_member& member) {
    return member.name == scummvm_links;
  });
  if (members.empty()) return carrier_refusal{"the index names no member"};
  return index;
}

}  // namespace velqora
