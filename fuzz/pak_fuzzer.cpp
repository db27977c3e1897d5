// libFuzzer target over the index of a Westwood PAK archive: the input's
// first byte says how far the file goes on past the bytes that follow it
// (that many KiB: 0 for none), and those bytes are the file's head. Besides
// the sanitizers' checks it holds the reader to its contract: the members it
// names lie in order within the file and past the index, none is ScummVM's
// LINKLIST, and the bytes up to the first member alone give the same index.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <variant>

#include "carriers/byte_order.h"
#include "carriers/westwood_pak.h"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

bool same_members(const velqora::pak_index& a, const velqora::pak_index& b) {
  return a.big_endian == b.big_endian &&
         std::equal(
             a.members.begin(), a.members.end(), b.members.begin(),
             b.members.end(),
             [](const velqora::pak_member& x, const velqora::pak_member& y) {
               return x.name == y.name && x.offset == y.offset &&
                      x.size == y.size;
             });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const velqora::byte_span head(data + 1, size - 1);
  const std::uint64_t file_size = head.size() + std::uint64_t{data[0]} * 1024;
  velqora::looks_like_pak(
      head.first(std::min(head.size(), velqora::pak_head_size)), file_size);
  const auto reading = velqora::read_pak_index(head, file_size);
  const auto* index = std::get_if<velqora::pak_index>(&reading);
  if (index == nullptr) return 0;
  require(!index->members.empty());
  std::uint64_t end = 6;  // the smallest index: an offset, a name and NUL
  for (const velqora::pak_member& m : index->members) {
    require(!m.name.empty() && m.name != "LINKLIST");
    require(m.name.find('\0') == std::string::npos);
    require(m.offset >= end && m.offset <= file_size &&
            m.size <= file_size - m.offset);
    end = m.offset + m.size;
  }
  // The first offset, in the byte order the reader found.
  const std::uint64_t first = index->big_endian
                                  ? velqora::big_endian_u32_at(head, 0)
                                  : velqora::u32_at(head, 0);
  require(first <= file_size);
  const auto again =
      velqora::read_pak_index(head.first(static_cast<std::size_t>(
                                  std::min<std::uint64_t>(head.size(), first))),
                              file_size);
  const auto* same = std::get_if<velqora::pak_index>(&again);
  require(same != nullptr && same_members(*index, *same));
  return 0;
}
