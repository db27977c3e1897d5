#include "carriers/folder_search.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <optional>
#include <variant>

#include "carriers/input_carrier.h"
#include "carriers/sierra_patches.h"
#include "carriers/westwood_pak.h"
#include "dump/signatures.h"

namespace velqora {
namespace {

// Where a patch resource keeps its timbre count, past its optional
// two-byte resource header.
constexpr std::size_t timbre_count_offset = 491;

// Enough of a file's start to tell every carrier and an archive apart, and
// a patch resource's timbre count: one read of the file.
constexpr std::size_t head_size =
    std::max<std::size_t>(timbre_count_offset + 3, pak_head_size);
// Of a member, whose bytes lie in the archive among others.
constexpr std::size_t member_head_size = 16;

bool ends_with_pak(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string_view tail = name.substr(name.size() - 4);
  return tail[0] == '.' &&
         std::toupper(static_cast<unsigned char>(tail[1])) == 'P' &&
         std::toupper(static_cast<unsigned char>(tail[2])) == 'A' &&
         std::toupper(static_cast<unsigned char>(tail[3])) == 'K';
}

// Whether a file of `size` bytes could be a Sierra patch resource, whose
// size its timbre count decides, so that only such files are read whole.
bool could_be_sierra_patch(byte_span head, std::uint64_t size) {
  if (size <= timbre_count_offset || size > largest_sierra_resource) {
    return false;
  }
  for (const std::size_t header : {std::size_t{0}, std::size_t{2}}) {
    if (head.size() <= timbre_count_offset + header) continue;
    const std::size_t timbres = head[timbre_count_offset + header];
    if (timbres > 64) continue;
    const std::uint64_t parts =
        header + timbre_count_offset + 1 + 246 * timbres;
    // Patches 49-96 behind AB CD, the rhythm part behind DC BA, either or
    // both.
    for (const std::uint64_t extra : {0, 2 + 384, 2 + 265, 2 + 384 + 2 + 265}) {
      if (size == parts + extra) return true;
    }
  }
  return false;
}

class surveyor {
 public:
  surveyor(game_files& files, output_channels& out)
      : files_(files), out_(out) {}

  folder_survey run() {
    for (const std::string& name : files_.names()) {
      // The folder's files and its sub-folders' two levels deep, whatever
      // the front end lists.
      if (std::count(name.begin(), name.end(), '/') > 2) continue;
      ++survey_.files;
      const auto size = files_.size(name);
      if (!size) continue;
      const auto head = files_.read_part(name, 0, head_size);
      if (!head) continue;
      if (name.empty() || looks_like_pak(*head, *size) || ends_with_pak(name)) {
        if (survey_archive(name, *size, *head)) continue;
      }
      const bool sierra = !starts_with_dump_header(*head) &&
                          find_carrier(*head) == nullptr &&
                          could_be_sierra_patch(*head, *size);
      consider(name, name, 0, *size, *head, sierra);
    }
    return std::move(survey_);
  }

 private:
  // Counts the data sets of the bytes at `offset` of `file` when their
  // head tells a carrier (or `sierra` says they may be a patch resource).
  void consider(const std::string& where, const std::string& file,
                std::uint64_t offset, std::uint64_t size, byte_span head,
                bool sierra) {
    const bool dump = starts_with_dump_header(head);
    const carrier_format* format = dump ? nullptr : find_carrier(head);
    if (!dump && format == nullptr && !sierra) return;
    if (size > largest_song) return;
    const auto bytes =
        files_.read_part(file, offset, static_cast<std::size_t>(size));
    if (!bytes || bytes->size() != size) return;
    const auto count = count_carried_data_sets(*bytes);
    if (!count) return;
    if (count->data_sets == 0) {
      if (format != nullptr && format->carrier == carried_input::kind::xmidi &&
          holds_timbre_chunk(*bytes)) {
        ++survey_.timbre_songs;
      }
      return;
    }
    survey_.candidates.push_back(
        {where, file, offset, size, count->carrier, count->data_sets});
  }

  static bool holds_timbre_chunk(const std::vector<std::uint8_t>& bytes) {
    static constexpr std::array<std::uint8_t, 4> timb = {'T', 'I', 'M', 'B'};
    return std::search(bytes.begin(), bytes.end(), timb.begin(), timb.end()) !=
           bytes.end();
  }

  // Surveys the members of the archive `name`; false when it is none.
  bool survey_archive(const std::string& name, std::uint64_t size,
                      byte_span head) {
    // The index stands before the first member, which the first entry
    // names: only that much is read.
    std::uint64_t index_size = std::min<std::uint64_t>(size, pak_index_limit);
    if (head.size() >= 4) {
      const std::uint64_t little =
          head[0] | head[1] << 8 | head[2] << 16 | std::uint64_t{head[3]} << 24;
      const std::uint64_t big =
          std::uint64_t{head[0]} << 24 | head[1] << 16 | head[2] << 8 | head[3];
      const std::uint64_t first = little <= size ? little : big;
      if (first <= size) index_size = std::min(index_size, first);
    }
    const auto index_bytes =
        files_.read_part(name, 0, static_cast<std::size_t>(index_size));
    if (!index_bytes) return false;
    auto index = read_pak_index(*index_bytes, size);
    if (const auto* refusal = std::get_if<carrier_refusal>(&index)) {
      // A file that merely looks like an archive is some other file.
      if (ends_with_pak(name)) {
        out_.warn("warning: " + name + " is no readable PAK archive (" +
                  refusal->reason + "); it was passed over\n");
        return true;
      }
      return false;
    }
    ++survey_.archives;
    for (const pak_member& member : std::get<pak_index>(index).members) {
      ++survey_.members;
      const auto head =
          files_.read_part(name, member.offset,
                           static_cast<std::size_t>(std::min<std::uint64_t>(
                               member.size, member_head_size)));
      if (!head) continue;
      consider(name.empty() ? member.name : name + ": " + member.name, name,
               member.offset, member.size, *head, false);
    }
    return true;
  }

  game_files& files_;
  output_channels& out_;
  folder_survey survey_;
};

}  // namespace

folder_survey survey_folder(game_files& files, output_channels& out) {
  return surveyor(files, out).run();
}

std::optional<std::uint64_t> single_file::size(std::string_view name) {
  if (name != names_.front()) return std::nullopt;
  return bytes_.size();
}

std::optional<std::size_t> single_file::read(std::string_view name,
                                             std::uint64_t offset,
                                             std::span<std::uint8_t> into) {
  if (name != names_.front()) return std::nullopt;
  if (offset >= bytes_.size()) return 0;
  const std::size_t count = static_cast<std::size_t>(
      std::min<std::uint64_t>(into.size(), bytes_.size() - offset));
  std::memcpy(into.data(), bytes_.data() + offset, count);
  return count;
}

}  // namespace velqora
