#ifndef VELQORA_TOOLS_SCI_SETUPS_H_
#define VELQORA_TOOLS_SCI_SETUPS_H_

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "script_parser.h"

// The MT-32 set-ups of a game folder other than the classic patch resource
// (sierra_script): patch 1 in the MT-32 GM layout, and MT32.DRV.
namespace velqora::dump_builder {

// Patch 1 in the layout of Sierra's later games: 1153 bytes of tables, u16
// N, then N bytes of MIDI without delta times, SysEx messages bare from F0
// to F7 (see compile_game_script).
class gm_patch_script {
 public:
  // From "layout gm [length=N]"; length=N writes N in place of the length
  // of the stream.
  static gm_patch_script open(const directive& layout);

  // tables, stream, stream-dt1 or stream-dat.
  bool add(const directive& d, std::string& error);

  // Bytes after the stream, outside its length.
  void add_bytes(std::span<const std::uint8_t> part);

  bytes finish() const;

 private:
  std::optional<std::uint32_t> length_;
  std::optional<bytes> tables_;
  bytes stream_;
  bytes after_stream_;
};

// MT32.DRV of the early SCI0 games, laid out by its size: 2771 bytes has the
// texts at 0x29, then volume, reverb mode, reverb SysEx and data, the
// driver's code and patches 1-48; any other size has a 48-byte program map
// at 0x29 and the texts at 0x59, then volume and a 13-byte reverb SysEx.
class mt32_driver_script {
 public:
  // From "mt32drv SIZE [gap]"; gap puts two zero bytes before the texts, as
  // some drivers have. Nothing on a fault, with `error` set.
  static std::optional<mt32_driver_script> open(const directive& mt32drv,
                                                std::string& error);

  // before-text, after-text, goodbye-text, settings, patches 1-48 (2771
  // bytes only) or program-map (the other sizes).
  bool add(const directive& d, std::string& error);

  bytes finish() const;

 private:
  enum part { before_text, after_text, goodbye_text, settings, patches, map };

  bool wide() const { return size_ == 2771; }

  std::uint32_t size_ = 0;
  bool gap_ = false;
  std::array<std::optional<bytes>, 6> parts_;
};

}  // namespace velqora::dump_builder

#endif  // VELQORA_TOOLS_SCI_SETUPS_H_
