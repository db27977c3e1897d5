// The manual page's header names the version whole, as project() in
// CMakeLists.txt sets it: velqora.1 in the source, which `man ./velqora.1`
// shows in a clone, and the build's copy, which is installed and released.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "read_file.h"

namespace velqora {
namespace {

namespace fs = std::filesystem;

std::string header_of(const fs::path& manual) {
  const std::string text = testing::read_file(manual);
  return text.substr(0, text.find('\n'));
}

TEST(ManualPage, HeaderNamesTheProjectVersionWhole) {
  // After the page's own date: the source, then the section's name.
  const std::string tail = "\"Velqora " + std::string(VELQORA_PROJECT_VERSION) +
                           "\" \"User Commands\"";
  for (const fs::path& manual : {fs::path(VELQORA_SOURCE_DIR) / "velqora.1",
                                 fs::path(VELQORA_BUILD_DIR) / "velqora.1"}) {
    SCOPED_TRACE(manual.string());
    const std::string header = header_of(manual);
    EXPECT_EQ(header.rfind(".TH VELQORA 1 \"", 0), 0u) << header;
    EXPECT_TRUE(header.ends_with(" " + tail)) << header;
  }
}

}  // namespace
}  // namespace velqora
