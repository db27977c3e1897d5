#ifndef VELQORA_TESTS_SUPPORT_MEMORY_FILES_H_
#define VELQORA_TESTS_SUPPORT_MEMORY_FILES_H_

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "carriers/sci/game_files.h"

namespace velqora::testing {

// A game's folder in memory, for tests and fuzzing; it counts the bytes the
// readers ask of each file.
class memory_files final : public game_files {
 public:
  explicit memory_files(std::map<std::string, std::vector<std::uint8_t>> files)
      : files_(std::move(files)) {
    for (const auto& [name, bytes] : files_) names_.push_back(name);
  }

  const std::vector<std::string>& names() const override { return names_; }

  std::optional<std::uint64_t> size(std::string_view name) override {
    const auto file = files_.find(std::string(name));
    if (file == files_.end()) return std::nullopt;
    return file->second.size();
  }

  std::optional<std::size_t> read(std::string_view name, std::uint64_t offset,
                                  std::span<std::uint8_t> into) override {
    const auto file = files_.find(std::string(name));
    if (file == files_.end()) return std::nullopt;
    const std::vector<std::uint8_t>& bytes = file->second;
    if (offset >= bytes.size()) return 0;
    const std::size_t got = std::min<std::size_t>(
        into.size(), bytes.size() - static_cast<std::size_t>(offset));
    if (got > 0) std::memcpy(into.data(), bytes.data() + offset, got);
    bytes_read[file->first] += got;
    return got;
  }

  // File name to the bytes the readers took from it.
  std::map<std::string, std::size_t> bytes_read;

 private:
  std::map<std::string, std::vector<std::uint8_t>> files_;
  std::vector<std::string> names_;
};

}  // namespace velqora::testing

#endif  // VELQORA_TESTS_SUPPORT_MEMORY_FILES_H_
