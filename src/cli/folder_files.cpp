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
  list(native_path(folder_), "", 0, error);
  if (error) reason_ = error.message();
  // The order of a listing is the file system's; sorted, every run reads
  // the same files in the same order.
  std::sort(names_.begin(), names_.end());
}

void folder_files::list(const std::filesystem::path& folder,
                        const std::string& prefix, int depth,
                        std::error_code& error) {
  std::filesystem::directory_iterator entries(folder, error);
  for (; !error && entries != std::filesystem::directory_iterator();
       entries.increment(error)) {
    std::error_code ignored;
    const std::string name = prefix + held_name(entries->path().filename());
    if (entries->is_regular_file(ignored)) {
      // The size is had with the listing: a survey asks it of every file.
      const auto bytes = entries->file_size(ignored);
      if (!ignored) sizes_[name] = static_cast<std::uint64_t>(bytes);
      names_.push_back(name);
    } else if (depth < sub_folder_depth && entries->is_directory(ignored)) {
      // A sub-folder that cannot be listed is passed over: the folder
      // itself could be.
      std::error_code deeper;
      list(entries->path(), name + "/", depth + 1, deeper);
    }
  }
}

std::string folder_files::path_of(std::string_view name) const {
  std::string path = folder_;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path.append(name);
  return path;
}

std::optional<std::uint64_t> folder_files::size(std::string_view name) {
  if (const auto listed = sizes_.find(std::string(name));
      listed != sizes_.end()) {
    return listed->second;
  }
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
    // A buffer of its own spares the library asking the system for the
    // file's block size: a survey opens every file of a folder once.
    std::setvbuf(open_.get(), buffer_.data(), _IOFBF, buffer_.size());
    position_ = 0;
  }
  if (offset != position_ && !seek(open_.get(), offset)) {
    open_.reset();
    return std::nullopt;
  }
  const std::size_t got = std::fread(into.data(), 1, into.size(), open_.get());
  position_ = offset + got;
  if (got < into.size() && std::ferror(open_.get())) return std::nullopt;
  return got;
}

}  // namespace velqora
