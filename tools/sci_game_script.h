#ifndef VELQORA_TOOLS_SCI_GAME_SCRIPT_H_
#define VELQORA_TOOLS_SCI_GAME_SCRIPT_H_

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "dump_builder.h"
#include "sci_folder_edits.h"
#include "sci_setups.h"
#include "sci_sound_script.h"
#include "sci_volumes.h"
#include "script_parser.h"
#include "sierra_script.h"

namespace velqora::dump_builder {

// The game folder a game directive starts, built up from the directives
// after it (see compile_game_script): where patch 1 goes and how it is
// stored, and its content, classic or in the GM layout, or MT32.DRV.
class game_script {
 public:
  // From the game directive; nothing on a fault, with `error` set.
  static std::optional<game_script> open(const directive& game,
                                         std::string& error);

  bool add(const directive& d, std::string& error);

  std::optional<game_files> finish(std::string& error) const;

 private:
  struct packing {
    sci_compression method = sci_compression::stored;
    bool ascii = false;
    std::uint8_t dictionary = 6;  // DCL: 4, 5 or 6 (1, 2 or 4 KiB)
  };

  static bytes pack(const packing& how, std::span<const std::uint8_t> content);

  bool set_folder_option(const directive& d, std::string& error);
  bool add_sound(const directive& d, std::string& error);
  bool set_filler_sounds(const directive& d, std::string& error);
  bool set_method(const directive& d, std::string& error);
  bool add_content(const directive& d, std::string& error);
  // Patch 1's resource bytes; nothing in `out` when the folder has none.
  bool patch_content(std::optional<bytes>& out, std::string& error) const;
  // The resources of the volumes: views, then patch 1 when it has a place
  // there, then the sounds.
  std::vector<sci_resource> resources(const std::optional<bytes>& patch) const;

  std::size_t line_ = 0;
  std::map<std::string, std::size_t> given_;  // directives that come once
  sci_generation generation_ = sci_generation::sci0;
  packing patch_packing_;
  std::optional<sci_compression> filler_method_;
  unsigned filler_count_ = 0;
  std::optional<unsigned> patch_volume_;
  std::optional<std::uint16_t> method_number_;
  std::optional<std::uint32_t> declared_size_;
  std::optional<std::uint32_t> map_offset_;
  std::optional<unsigned> map_volume_;
  folder_edits edits_;
  // The section content directives go to: patch 1 or MT32.DRV.
  bool in_driver_ = false;
  std::variant<std::monostate, sierra_script, gm_patch_script> patch_;
  std::optional<mt32_driver_script> driver_;
  std::vector<sound_script> sounds_;
  struct filler_songs {
    unsigned count = 0;
    std::optional<unsigned> first;
    sound_layout layout = sound_layout::sci0;
    sci_compression method = sci_compression::stored;
  };
  std::optional<filler_songs> filler_sounds_;
};

}  // namespace velqora::dump_builder

#endif  // VELQORA_TOOLS_SCI_GAME_SCRIPT_H_
