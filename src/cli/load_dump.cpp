#include "cli/load_dump.h"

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

// Reads what the file holds, starting with the size the file system gives;
// reading on to the end also covers files whose size is not known ahead.
std::optional<std::vector<std::uint8_t>> read_all(std::FILE* file,
                                                  const std::string& path,
                                                  console_log& out) {
  std::vector<std::uint8_t> bytes;
  const std::uintmax_t size = expected_size(path);
  if (size > bytes.max_size()) {
    out.error("Cannot read \"" + path + "\": the file is too large\n");
    return std::nullopt;
  }
  bytes.resize(static_cast<std::size_t>(size));
  std::size_t have = std::fread(bytes.data(), 1, bytes.size(), file);
  if (have == bytes.size()) {
    constexpr std::size_t chunk = 64 * 1024;
    for (;;) {
      bytes.resize(have + chunk);
      const std::size_t got = std::fread(bytes.data() + have, 1, chunk, file);
      have += got;
      if (got < chunk) break;
    }
  }
  if (std::ferror(file)) {
    out.error("Cannot read \"" + path + "\": " + system_reason() + "\n");
    return std::nullopt;
  }
  if (have < size) {
    out.error("Cannot read \"" + path + "\": the file ended after " +
              std::to_string(have) + " of " + std::to_string(size) +
              " bytes\n");
    return std::nullopt;
  }
  bytes.resize(have);
  return bytes;
}

}  // namespace

file_handle open_for_reading(const std::string& path) {
  if (is_folder(path)) return nullptr;
  return file_handle(std::fopen(path.c_str(), "rb"));
}

std::optional<std::vector<std::uint8_t>> load_dump(
    std::string_view first_argument, console_log& out) {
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
  return read_all(file.get(), path, out);
}

}  // namespace velqora
