#ifndef VELQORA_TOOLS_MIDI_FILE_SCRIPT_H_
#define VELQORA_TOOLS_MIDI_FILE_SCRIPT_H_

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "script_parser.h"

namespace velqora::dump_builder {

// The Standard MIDI File an smf directive starts, built up from the
// directives after it (see compile_script); an rmi directive starts the same
// inside a RIFF RMID file.
class midi_file_script {
 public:
  // From the smf directive; nothing on a fault, with `error` set.
  static std::optional<midi_file_script> open(const directive& smf,
                                              std::string& error);

  // A chunk, or an event for the current chunk.
  bool add(const directive& d, std::string& error);

  // Bytes as they stand for the current chunk (raw, dt1).
  bool add_bytes(const directive& d, std::span<const std::uint8_t> part,
                 std::string& error);

  bytes finish() const;

 private:
  struct chunk {
    std::array<char, 4> type{};
    std::optional<std::uint32_t> length;
    bytes body;
  };

  // A RIFF chunk other than "data", before it when given before the first
  // track.
  struct riff_chunk {
    std::array<char, 4> id{};
    std::optional<std::uint32_t> size;
    bytes body;
    bool before_data = false;
  };
  struct riff {
    std::optional<std::uint32_t> size;
    std::optional<std::uint32_t> data_size;
    std::vector<riff_chunk> chunks;
  };

  bool add_event(const directive& d, std::string& error);
  bytes finish_song() const;

  std::optional<riff> riff_;
  std::uint32_t format_ = 0;
  std::uint32_t division_ = 0;
  std::optional<std::uint32_t> tracks_;
  std::optional<std::uint32_t> header_length_;
  bytes extra_header_;
  std::vector<chunk> chunks_;
};

// The event an event directive makes after its time, as a Standard MIDI
// File and an XMIDI file both write it: delta (the items as they stand),
// end-of-track, meta, packet, escape-dt1, sysex and sysex-dt1 (cut at their
// splits into continuation packets). False on a fault, with `error` set.
bool append_event_body(bytes& out, const directive& d, std::string& error);

}  // namespace velqora::dump_builder

#endif  // VELQORA_TOOLS_MIDI_FILE_SCRIPT_H_
