#ifndef VELQORA_TOOLS_SCI_SOUND_SCRIPT_H_
#define VELQORA_TOOLS_SCI_SOUND_SCRIPT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "carriers/sci/unpack.h"
#include "dump_builder.h"
#include "script_parser.h"

namespace velqora::dump_builder {

// The layouts of a sound resource: SCI0's 0x21-byte header and one event
// stream, the earliest 0x11-byte header, and the track list of SCI1 on.
enum class sound_layout { sci0, sci0_early, tracks };

// One sound resource of a game script (see compile_game_script), built from
// its sound directive and the sound-header, sound-track, sound-channel and
// sound-events directives after it.
class sound_script {
 public:
  // From the sound directive; `default_layout` and `default_method` are the
  // generation's. Nothing on a fault, with `error` set.
  static std::optional<sound_script> open(const directive& d,
                                          sound_layout default_layout,
                                          sci_compression default_method,
                                          std::string& error);

  bool add(const directive& d, std::string& error);

  // The resource's data, as the engine reads them past the volume header.
  bytes content() const;

  std::uint16_t number() const { return number_; }
  sci_compression method() const { return method_; }
  // The loose file that also holds it, and whether it is in that file only.
  const std::string& loose_file() const { return loose_file_; }
  bool loose_only() const { return loose_only_; }

 private:
  struct track {
    std::uint8_t device = 0;
    std::vector<bytes> channels;
  };

  std::size_t line_ = 0;
  std::uint16_t number_ = 0;
  sound_layout layout_ = sound_layout::sci0;
  sci_compression method_ = sci_compression::stored;
  std::string loose_file_;
  bool loose_only_ = false;
  bytes header_;
  bytes events_;  // SCI0 layouts
  std::vector<track> tracks_;
};

// Whether the directive is one of a sound's content directives.
bool is_sound_content(const directive& d);

// The layout named by "sci0", "sci0-early" or "tracks".
std::optional<sound_layout> sound_layout_named(std::string_view name);

// The data of a filler song for benchmarks: about 2 to 5 KB of a song
// that plays for a minute or so, different for each `seed`, in `layout`:
// eight melodic channels for the MT-32 and the AdLib, drums with the
// rhythm part on, a loop point, F8 delays and running status.
bytes filler_sound(unsigned seed, sound_layout layout);

// A loose sound file of `content`: type 84, no further header bytes.
bytes sound_file(const bytes& content);

}  // namespace velqora::dump_builder

#endif  // VELQORA_TOOLS_SCI_SOUND_SCRIPT_H_
