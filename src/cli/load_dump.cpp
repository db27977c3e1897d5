#include "cli/load_dump.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace velqora {
namespace {

bool is_folder(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_directory(std::filesystem::path(path), ignored);
}

std::uintmax_t expected_size(const std::string& path) {
  std::error_code failed;
  const std::uintmax_t size =
      std::filesystem::file_size(std::filesystem::path(path), failed);
  return failed ? 0 : size;
}

}  // namespace

// Reads what the file holds, into a buffer of the size the file system
// gives; reading on to the end also covers a file whose size is not known
// ahead or that grew meanwhile.
std::optional<dump_image> read_dump(std::FILE* file, const std::string& path,
                                    console_log& out) {
  dump_image image;
  const std::uintmax_t expected = expected_size(path);
  if (expected >= SIZE_MAX / 2) {
    out.error("Cannot read \"" + path + "\": the file is too large\n");
    return std::nullopt;
  }
  image.capacity_ = static_cast<std::size_t>(expected);
  image.data_ = std::make_unique_for_overwrite<std::uint8_t[]>(image.capacity_);
  image.size_ = std::fread(image.data_.get(), 1, image.capacity_, file);
  // A file that holds more than its size said is read on in chunks; the
  // probe keeps the usual case at one buffer the size of the file.
  std::uint8_t chunk[64 * 1024];
  std::size_t got = 0;
  while (image.size_ == image.capacity_ &&
         (got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    const std::size_t grown = image.capacity_ * 2 + sizeof chunk;
    auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(grown);
    if (image.size_ > 0) {
      std::memcpy(bigger.get(), image.data_.get(), image.size_);
    }
    std::memcpy(bigger.get() + image.size_, chunk, got);
    image.data_ = std::move(bigger);
    image.capacity_ = grown;
    image.size_ += got;
    image.size_ += std::fread(image.data_.get() + image.size_, 1,
                              image.capacity_ - image.size_, file);
  }
  if (std::ferror(file)) {
    out.error("Cannot read \"" + path + "\": " + system_reason() + "\n");
    return std::nullopt;
  }
  if (image.size_ < expected) {
    out.error("Cannot read \"" + path + "\": the file ended after " +
              std::to_string(image.size_) + " of " + std::to_string(expected) +
              " bytes\n");
    return std::nullopt;
  }
  return image;
}

file_handle open_for_reading(const std::string& path) {
  if (is_folder(path)) return nullptr;
  return file_handle(std::fopen(path.c_str(), "rb"));
}

std::optional<dump_image> load_dump(std::string_view first_argument,
                                    console_log& out) {
  std::string path(first_argument);
  file_handle file = open_for_reading(path);
  if (!file) {
    // A "." anywhere, in a folder's name too, counts as an extension.
    if (path.find('.') != std::string::npos) {
      out.print("File \"" + path + "\" not exist.\n");
      out.log("File \"" + path + "\" does not exist.\n");
      return std::nullopt;
    }
    out.log(
        "No extension found in first argument and file does not exist.\n"
        "Adding SYX extension...\n");
    path += ".SYX";
    file = open_for_reading(path);
    if (!file) {
      out.say("Failed.\n\nFile \"" + path + "\" does not exist.\n");
      return std::nullopt;
    }
    out.log("Success! \"" + path + "\" file found!\n\n");
  }
  return read_dump(file.get(), path, out);
}

}  // namespace velqora
