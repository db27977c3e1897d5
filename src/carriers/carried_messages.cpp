/*
 * Builds and reads a stream stitched together from pieces of a file and bytes a reader made. The
 * two add methods append runs and advance `size_`, so runs stay sorted by stream offset and none
 * is empty. Lookup relies on that order: `run_at` searches it, and `file_offset` and
 * `carried_source::seek` build on it. `copy` and `bytes` read through a `carried_source`, which
 * walks the runs using `run_bytes`.
 */
#include "carriers/carried_messages.h"

#include <algorithm>
#include <cstring>

namespace velqora {

std::string hex_byte(std::uint8_t byte) {
  constexpr char digits[] = "0123456789ABCDEF";
  return {digits[byte >> 4], digits[byte & 0x0F]};
}

void carried_messages::add_file_bytes(std::size_t file_offset,
                                      std::size_t size) {
  if (size == 0) return;
  if (!runs_.empty()) {
    const stream_run& last = runs_.back();
    // Only a run of the file's own bytes can grow, and only when the new bytes follow it directly:
    // ten bytes from file offset 100 end at 110, so an addition at 110 extends the run and one at
    // 112 starts another.
    if (last.made_offset == stream_run::file_bytes &&
        last.file_offset + (size_ - last.stream_offset) == file_offset) {
      size_ += size;
      return;
    }
  }
  runs_.push_back({size_, file_offset, stream_run::file_bytes});
  size_ += size;
}

void carried_messages::add_made_bytes(std::span<const std::uint8_t> bytes,
                                      std::size_t file_offset) {
  if (bytes.empty()) return;
  runs_.push_back({size_, file_offset, made_.size()});
  made_.insert(made_.end(), bytes.begin(), bytes.end());
  size_ += bytes.size();
}

void carried_messages::shift(std::size_t base) {
  for (stream_run& run : runs_) run.file_offset += base;
  if (damage) damage->offset += base;
}

std::size_t carried_messages::run_at(std::size_t stream_offset) const {
  // The first run starting after the offset is one past the run wanted: with runs at 0, 10 and 25,
  // offset 12 finds index 2 and gives 1.
  const auto after =
      std::upper_bound(runs_.begin(), runs_.end(), stream_offset,
                       [](std::size_t offset, const stream_run& run) {
                         return offset < run.stream_offset;
                       });
  return after == runs_.begin()
             ? runs_.size()
             : static_cast<std::size_t>(after - runs_.begin()) - 1;
}

std::size_t carried_messages::file_offset(std::size_t stream_offset) const {
  const std::size_t index = run_at(stream_offset);
  if (index == runs_.size()) return stream_offset;
  const stream_run& run = runs_[index];
  const std::size_t run_end =
      index + 1 < runs_.size() ? runs_[index + 1].stream_offset : size_;
  return run.file_offset +
         (std::min(stream_offset, run_end) - run.stream_offset);
}

byte_span carried_messages::run_bytes(byte_span file, std::size_t index) const {
  const stream_run& run = runs_[index];
  const std::size_t end =
      index + 1 < runs_.size() ? runs_[index + 1].stream_offset : size_;
  const std::size_t size = end - run.stream_offset;
  if (run.made_offset == stream_run::file_bytes) {
    return file.subspan(run.file_offset, size);
  }
  // This view points into `made_`, so a later `add_made_bytes` may invalidate it.
  return byte_span(made_).subspan(run.made_offset, size);
}

std::size_t carried_messages::copy(byte_span file, std::size_t stream_offset,
                                   std::span<std::uint8_t> into) const {
  carried_source source(file, *this);
  source.seek(stream_offset);
  return source.read(into);
}

std::vector<std::uint8_t> carried_messages::bytes(byte_span file) const {
  std::vector<std::uint8_t> all(size_);
  copy(file, 0, all);
  return all;
}

std::size_t carried_source::read(std::span<std::uint8_t> into) {
  std::size_t copied = 0;
  const std::size_t runs = carried_.runs().size();
  while (copied < into.size() && run_ < runs) {
    const byte_span bytes = carried_.run_bytes(file_, run_);
    const std::size_t count =
        std::min(bytes.size() - within_, into.size() - copied);
    std::memcpy(into.data() + copied, bytes.data() + within_, count);
    copied += count;
    within_ += count;
    if (within_ == bytes.size()) {
      ++run_;
      within_ = 0;
    }
  }
  return copied;
}

void carried_source::seek(std::size_t stream_offset) {
  // `run_at` would give the last run for an offset past the end, so that case is sent past the
  // last run here, where `read` returns 0.
  run_ = stream_offset < carried_.size() ? carried_.run_at(stream_offset)
                                         : carried_.runs().size();
  within_ = run_ < carried_.runs().size()
                ? stream_offset - carried_.runs()[run_].stream_offset
                : 0;
}

}  // namespace velqora
