#include "cli/folder_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/file_names.h"

namespace velqora {
namespace {

// The name of a directory entry as the program holds names (UTF-8 on
// Windows).
std::string held_name(const std::filesystem::path& name) {
#ifdef _WIN32
  const std::u8string utf8 = name.u8string();
  return std::string(utf8.begin(), utf8.end());
#else
  return name.string();
#endif
}

bool seek(std::FILE* file, std::uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

}  // namespace

bool is_folder(std::string_view path) {
  std::error_code ignored;
  return std::filesystem::is_directory(native_path(path), ignored);
}

folder_files::folder_files(std::string folder) : folder_(std::move(folder)) {
  std::error_code error;
  std::filesystem::directory_iterator entries(native_path(folder_), error);
  for (; !error && entries != std::filesystem::directory_iterator();
       entries.increment(error)) {
    std::error_code ignored;
    if (entries->is_regular_file(ignored)) {
      names_.push_back(held_name(entries->path().filename()));
    }
  }
  if (error) reason_ = error.message();
  // The order of a listing is the file system's; sorted, every run reads
  // the same files in the same order.
  std::sort(names_.begin(), names_.end());
}

std::string folder_files::path_of(std::string_view name) const {
  std::string path = folder_;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path.append(name);
  return path;
}

std::optional<std::uint64_t> folder_files::size(std::string_view name) {
  std::error_code error;
  const auto bytes =
      std::filesystem::file_size(native_path(path_of(name)), error);
  if (error) return std::nullopt;
  return static_cast<std::uint64_t>(bytes);
}

std::optional<std::size_t> folder_files::read(std::string_view name,
                                              std::uint64_t offset,
                                              std::span<std::uint8_t> into) {
  if (!open_ || open_name_ != name) {
    open_.reset(open_file(path_of(name), "rb"));
    open_name_ = open_ ? std::string(name) : std::string();
    if (!open_) return std::nullopt;
  }
  if (!seek(open_.get(), offset)) return std::nullopt;
  const std::size_t got = std::fread(into.data(), 1, into.size(), open_.get());
  if (got < into.size() && std::ferror(open_.get())) return std::nullopt;
  return got;
}

}  // namespace velqora
