#include "carriers/carried_messages.h"

#include <algorithm>

namespace velqora {

std::size_t carried_messages::file_offset(std::size_t stream_offset) const {
  const auto after =
      std::upper_bound(origins.begin(), origins.end(), stream_offset,
                       [](std::size_t offset, const message_origin& origin) {
                         return offset < origin.stream_offset;
                       });
  if (after == origins.begin()) return stream_offset;
  const message_origin& origin = *std::prev(after);
  return origin.file_offset + (stream_offset - origin.stream_offset);
}

}  // namespace velqora
