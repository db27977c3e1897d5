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

std::size_t carried_messages::file_offset(std::size_t stream_offset) const {
  const auto after =
      std::upper_bound(runs_.begin(), runs_.end(), stream_offset,
                       [](std::size_t offset, const stream_run& run) {
                         return offset < run.stream_offset;
                       });
  if (after == runs_.begin()) return stream_offset;
  const stream_run& run = *std::prev(after);
  const std::size_t run_end =
      after == runs_.end() ? size_ : after->stream_offset;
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
  return byte_span(made_).subspan(run.made_offset, size);
}

std::size_t carried_messages::copy(byte_span file, std::size_t stream_offset,
                                   std::span<std::uint8_t> into) const {
  auto run = std::upper_bound(runs_.begin(), runs_.end(), stream_offset,
                              [](std::size_t offset, const stream_run& r) {
                                return offset < r.stream_offset;
                              });
  if (run == runs_.begin() || stream_offset >= size_) return 0;
  std::size_t index = static_cast<std::size_t>(run - runs_.begin()) - 1;
  std::size_t within = stream_offset - runs_[index].stream_offset;
  std::size_t copied = 0;
  while (copied < into.size() && index < runs_.size()) {
    const byte_span bytes = run_bytes(file, index).subspan(within);
    const std::size_t count = std::min(bytes.size(), into.size() - copied);
    std::memcpy(into.data() + copied, bytes.data(), count);
    copied += count;
    ++index;
    within = 0;
  }
  return copied;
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
    const byte_span bytes = carried_.run_bytes(file_, run_).subspan(within_);
    const std::size_t count = std::min(bytes.size(), into.size() - copied);
    std::memcpy(into.data() + copied, bytes.data(), count);
    copied += count;
    within_ += count;
    if (within_ == carried_.run_bytes(file_, run_).size()) {
      ++run_;
      within_ = 0;
    }
  }
  return copied;
}

}  // namespace velqora
