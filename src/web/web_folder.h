#ifndef VELQORA_WEB_WEB_FOLDER_H_
#define VELQORA_WEB_WEB_FOLDER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "carriers/sci/game_files.h"
#include "dump/timbre_name.h"

namespace velqora::web {

// The least a "need" asks for: the core reads a volume's 13-byte header and
// then the resource's data after it, which one read of this size mostly
// holds. A game's volumes are megabytes; this is a few pages of them.
constexpr std::uint64_t min_request = 4096;

// The request of velqora_web_convert_folder, read in place: the names and
// the parts refer to the request's bytes.
struct folder_request {
  struct listed_file {
    std::string name;
    std::uint64_t size = 0;
  };
  struct part {
    std::size_t file = 0;
    std::uint64_t offset = 0;
    byte_span bytes;
  };
  std::string folder;
  std::vector<listed_file> files;
  std::vector<part> parts;
};

// The request parsed, or nothing when it is malformed (see
// velqora_web_convert_folder).
std::optional<folder_request> parse_request(byte_span bytes);

// A part of a file that the core asked for and the page has not read.
struct missing_part {
  std::size_t file = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// The folder as the page has it so far: reads of what the page has read
// are served from its parts; a read of anything else fails, and the first
// such part is kept for the page to read before the next call.
class page_files final : public game_files {
 public:
  // `for_songs`: every part missed is asked, several of a file at once; the
  // songs' readers go on to the next song after a failed read, and what
  // they ask next follows from bytes read before (a map's offsets, a
  // file's head), so that a game's sounds come in a few rounds.
  explicit page_files(const folder_request& request, bool for_songs = false);

  const std::vector<missing_part>& missing() const { return missing_; }

  const std::vector<std::string>& names() const override { return names_; }

  std::optional<std::uint64_t> size(std::string_view name) override;

  std::optional<std::size_t> read(std::string_view name, std::uint64_t offset,
                                  std::span<std::uint8_t> into) override;

 private:
  std::optional<std::size_t> listed(std::string_view name) const;

  // The bytes the page has read of `file` from `offset` on, as far as one
  // part holds them; empty when no part does.
  byte_span held_from(std::size_t file, std::uint64_t offset) const;

  const folder_request& request_;
  bool for_songs_ = false;
  std::vector<std::string> names_;
  std::vector<missing_part> missing_;
};

// {"status": "need", "survey", "parts"}: what the core needs first, the
// parts of files the page is to read.
std::string need_json(const folder_request& request,
                      const std::vector<missing_part>& missing, bool survey);

}  // namespace velqora::web

#endif  // VELQORA_WEB_WEB_FOLDER_H_
