/*
 * Chooses the packer for a compression method and holds the match search that the DCL and STACpack
 * packers share. Those call find() where a literal or match starts and skip() for the rest of a
 * match, so places enter their chains in rising order.
 */
#include "sci_pack.h"

#include <algorithm>

#include "sci_pack_parts.h"

namespace velqora::dump_builder {

std::vector<std::uint8_t> sci_pack(velqora::sci_compression method,
                                   std::span<const std::uint8_t> bytes) {
  switch (method) {
    case sci_compression::stored:
      break;
    case sci_compression::lzw:
      return sci_packing::pack_lzw(bytes);
    case sci_compression::huffman:
      return sci_packing::pack_huffman(bytes);
    case sci_compression::lzw1:
      return sci_packing::pack_lzw1(bytes);
    case sci_compression::dcl_implode:
      return sci_pack_dcl(bytes, dcl_settings{});
    case sci_compression::stac_lzs:
      return sci_packing::pack_lzs(bytes);
  }
  // Stored data comes here and is copied unchanged.
  return {bytes.begin(), bytes.end()};
}

}  // namespace velqora::dump_builder

namespace velqora::dump_builder::sci_packing {

// One head for each of the 65536 byte pairs; -1 ends a chain.
match_finder::match_finder(input_bytes bytes, std::size_t window,
                           std::size_t longest)
    : bytes_(bytes),
      window_(window),
      longest_(longest),
      head_(std::size_t{1} << 16, -1),
      before_(bytes.size(), -1) {}

match_finder::match match_finder::find(std::size_t at) {
  // Enough for good matches; a packer for tests need not find the best.
  constexpr int most_tries = 256;
  match best;
  if (at + 1 >= bytes_.size()) return best;
  const std::size_t pair = std::size_t{bytes_[at]} << 8 | bytes_[at + 1];
  const std::size_t most = std::min(longest_, bytes_.size() - at);
  std::ptrdiff_t place = head_[pair];
  for (int tries = 0; tries < most_tries && place >= 0; ++tries) {
    const std::size_t from = static_cast<std::size_t>(place);
    // Chains run from near to far, so all later places are out of reach too.
    if (at - from > window_) break;
    std::size_t length = 0;
    // The run may overlap `at`: in "aaaa", place 1 matches 3 bytes at distance 1.
    while (length < most && bytes_[from + length] == bytes_[at + length]) {
      ++length;
    }
    if (length > best.length) best = {length, at - from};
    if (length == most) break;
    place = before_[from];
  }
  // Entered after the search, or the place would match itself at distance 0.
  skip(at);
  return best;
}

void match_finder::skip(std::size_t at) {
  if (at + 1 >= bytes_.size()) return;
  const std::size_t pair = std::size_t{bytes_[at]} << 8 | bytes_[at + 1];
  before_[at] = head_[pair];
  head_[pair] = static_cast<std::ptrdiff_t>(at);
}

}  // namespace velqora::dump_builder::sci_packing
