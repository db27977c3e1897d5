#ifndef VELQORA_CLI_FOLDER_FILES_H_
#define VELQORA_CLI_FOLDER_FILES_H_

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "carriers/sci/game_files.h"
#include "cli/console_log.h"

namespace velqora {

// True when `path` names a folder.
bool is_folder(std::string_view path);

// A game's folder on the file system, for the readers of the core: its
// files are listed once, and read a part at a time, never written.
class folder_files final : public game_files {
 public:
  // Lists the folder's files and those of its sub-folders two levels deep,
  // named by their path in the folder with "/" ("SOUND/INTRO.XMI").
  explicit folder_files(std::string folder);

  // False when the folder could not be listed; `reason` says why.
  bool listed() const { return reason_.empty(); }
  const std::string& reason() const { return reason_; }

  const std::vector<std::string>& names() const override { return names_; }
  std::optional<std::uint64_t> size(std::string_view name) override;
  std::optional<std::size_t> read(std::string_view name, std::uint64_t offset,
                                  std::span<std::uint8_t> into) override;

 private:
  static constexpr int sub_folder_depth = 2;

  void list(const std::filesystem::path& folder, const std::string& prefix,
            int depth, std::error_code& error);
  std::string path_of(std::string_view name) const;

  std::string folder_;
  std::vector<std::string> names_;
  std::map<std::string, std::uint64_t> sizes_;
  std::string reason_;
  // The file read last, kept open: the readers read a map and then one
  // volume, several parts of each.
  std::string open_name_;
  std::uint64_t position_ = 0;
  std::array<char, 4096> buffer_{};
  // Declared last: it is closed, and its buffer let go, first.
  file_handle open_;
};

}  // namespace velqora

#endif  // VELQORA_CLI_FOLDER_FILES_H_
