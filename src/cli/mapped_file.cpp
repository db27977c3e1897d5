/*
 * Maps a file into memory and unmaps it when its owner goes. A non-empty `bytes_` is the sole mark
 * of ownership, so moves must leave each mapping with one object.
 */
#include "cli/mapped_file.h"

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define VELQORA_MAPS_FILES 1
#endif

namespace velqora {

std::optional<mapped_file> mapped_file::map(std::FILE* file,
                                            std::uint64_t size) {
#ifdef VELQORA_MAPS_FILES
  // mmap refuses a length of 0, and a size beyond SIZE_MAX would be cut by the cast below.
  if (size == 0 || size > SIZE_MAX) return std::nullopt;
  int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
  // The whole file is read anyway: mapping it at once saves a fault a page.
  flags |= MAP_POPULATE;
#endif
  void* at = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, flags,
                  fileno(file), 0);
  if (at == MAP_FAILED) return std::nullopt;
  return mapped_file(byte_span(static_cast<const std::uint8_t*>(at),
                               static_cast<std::size_t>(size)));
#else
  (void)file;
  (void)size;
  return std::nullopt;
#endif
}

mapped_file::mapped_file(mapped_file&& other) noexcept : bytes_(other.bytes_) {
  // Left filled, both destructors would unmap the same pages.
  other.bytes_ = {};
}

mapped_file& mapped_file::operator=(mapped_file&& other) noexcept {
  // The old mapping passes to `other`, whose destructor unmaps it.
  std::swap(bytes_, other.bytes_);
  return *this;
}

mapped_file::~mapped_file() {
#ifdef VELQORA_MAPS_FILES
  if (!bytes_.empty()) {
    munmap(const_cast<std::uint8_t*>(bytes_.data()), bytes_.size());
  }
#endif
}

}  // namespace velqora
