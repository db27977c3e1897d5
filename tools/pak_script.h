#ifndef VELQORA_TOOLS_PAK_SCRIPT_H_
#define VELQORA_TOOLS_PAK_SCRIPT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "script_parser.h"

namespace velqora::dump_builder {

// The Westwood PAK archive a pak directive starts (see compile_script): the
// members that member directives start, each holding what the directives
// after it up to the next member make, as a file script would. The archive
// runs to the end of its file.
class pak_script {
 public:
  // From the pak directive; nothing on a fault, with `error` set.
  static std::optional<pak_script> open(const directive& pak,
                                        std::string& error);

  // member starts a member; any other directive goes into its content.
  bool add(const directive& d, std::string& error);

  // The index, then the members' contents in index order.
  std::optional<bytes> finish(std::string& error) const;

 private:
  enum class ending { zero, size, name, first };

  struct member {
    std::string name;
    std::optional<std::uint32_t> offset;  // the stored one, when given
    std::vector<directive> content;
  };

  std::size_t line_ = 0;
  bool big_endian_ = false;
  ending ending_ = ending::zero;
  std::vector<member> members_;
};

}  // namespace velqora::dump_builder

#endif  // VELQORA_TOOLS_PAK_SCRIPT_H_
