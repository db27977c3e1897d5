#ifndef VELQORA_TOOLS_XMI_SCRIPT_H_
#define VELQORA_TOOLS_XMI_SCRIPT_H_

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "script_parser.h"

namespace velqora::dump_builder {

// The Miles XMIDI file an xmi directive starts, built up from the directives
// after it (see compile_script).
class xmi_script {
 public:
  // From the xmi directive; nothing on a fault, with `error` set.
  static std::optional<xmi_script> open(const directive& d, std::string& error);

  // A directive of the section.
  bool add(const directive& d, std::string& error);

  // Bytes as they stand (raw, dt1), where the section puts loose bytes: the
  // current song's events, or after the file before any song.
  bool add_bytes(const directive& d, std::span<const std::uint8_t> part,
                 std::string& error);

  std::optional<bytes> finish(std::string& error) const;

 private:
  struct song {
    std::optional<std::uint32_t> length;         // its FORM's, when given
    std::optional<std::uint32_t> events_length;  // its EVNT's, when given
    bytes timbres;  // TIMB chunks, whole, before the events
    bytes events;
  };

  bool add_event(const directive& d, std::string& error);

  std::size_t line_ = 0;
  bool directory_ = true;  // xdir; else bare
  std::optional<std::uint32_t> form_length_;
  std::optional<std::uint32_t> catalog_length_;
  std::optional<std::uint32_t> song_count_;
  std::vector<song> songs_;
  bytes after_;  // loose bytes before any song
};

}  // namespace velqora::dump_builder

#endif  // VELQORA_TOOLS_XMI_SCRIPT_H_
