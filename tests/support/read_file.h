#ifndef VELQORA_TESTS_SUPPORT_READ_FILE_H_
#define VELQORA_TESTS_SUPPORT_READ_FILE_H_

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace velqora::testing {

// A file's bytes, whole; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace velqora::testing

#endif  // VELQORA_TESTS_SUPPORT_READ_FILE_H_
