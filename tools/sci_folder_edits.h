#ifndef VELQORA_TOOLS_SCI_FOLDER_EDITS_H_
#define VELQORA_TOOLS_SCI_FOLDER_EDITS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dump_builder.h"
#include "script_parser.h"

namespace velqora::dump_builder {

// What a game script does to the files it made (see compile_game_script):
// the case of their names, loose copies of patch 1, files of given bytes,
// files cut short.
class folder_edits {
 public:
  // Whether a directive of this kind is one of these edits.
  static bool handles(std::string_view kind);

  // names, external, bytes or truncate.
  bool add(const directive& d, std::string& error);

  // Whether patch 1 is in loose files only.
  bool external_only() const { return external_only_; }

  // `files` as the edits leave them; `patch` is patch 1's resource bytes,
  // which every external needs.
  bool apply(game_files& files, const std::optional<bytes>& patch,
             std::string& error) const;

 private:
  struct external_file {
    std::size_t line = 0;
    std::string name;
    std::uint8_t type = 0x89;
    std::uint8_t extra = 0;
  };

  bool lower_case_ = false;
  bool external_only_ = false;
  std::vector<external_file> externals_;
  std::vector<std::pair<std::string, bytes>> extra_files_;
  std::vector<std::pair<directive, std::uint32_t>> truncations_;
};

}  // namespace velqora::dump_builder

#endif  // VELQORA_TOOLS_SCI_FOLDER_EDITS_H_
