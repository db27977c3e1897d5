/*
 * Picks a reader for a file by trying a table of recognisers in turn, and walks whole folders for
 * songs that need more than one file to settle. Readers push finished songs into a sink; small
 * wrapping sinks count them or prefix their sources on the way, so the readers need not know
 * whether they serve a file or an archive member. The single-file path works on bytes already in
 * memory. The folder path reads heads first and whole songs later, and shares a set of loose file
 * names between its two passes.
 */
#include "carriers/song_carriers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "carriers/byte_order.h"
#include "carriers/folder_search.h"
#include "carriers/input_carrier.h"
#include "carriers/riff_midi.h"
#include "carriers/sci/game_sounds.h"
#include "carriers/sci/sound_resource.h"
#include "carriers/smf_songs.h"
#include "carriers/standard_midi_file.h"
#include "carriers/westwood_pak.h"
#include "carriers/xmidi.h"
#include "carriers/xmidi_songs.h"

namespace velqora {
namespace {

// Bytes of a file's start that tell an XMIDI file or a PAK archive.
constexpr std::size_t head_size = pak_head_size;

// Counts the songs it hands on.
class counting_sink final : public song_sink {
 public:
  explicit counting_sink(song_sink& out) : out_(out) {}

  void take(song_entry&& entry) override {
    // Counts entries of any outcome, so a damaged song counts as well.
    ++count;
    out_.take(std::move(entry));
  }

  std::size_t count = 0;

 private:
  song_sink& out_;
};

// Hands each song on with its source made `lead` + the source.
class sourced_sink final : public song_sink {
 public:
  sourced_sink(std::string lead, song_sink& out)
      : lead_(std::move(lead)), out_(out) {}

  void take(song_entry&& entry) override {
    entry.source.insert(0, lead_);
    out_.take(std::move(entry));
  }

 private:
  std::string lead_;
  song_sink& out_;
};

std::string sound_name(unsigned number) {
  std::string digits = std::to_string(number);
  // The size test keeps the unsigned 3 - size from wrapping for longer numbers: 7 gives "sound
  // 007", 1000 stays "sound 1000".
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return "sound " + digits;
}

bool is_smf(std::string_view, byte_span file) {
  return is_standard_midi_file(file);
}
bool is_riff(std::string_view, byte_span file) { return is_riff_midi(file); }
bool is_xmi(std::string_view, byte_span file) { return is_xmidi(file); }
bool is_sound(std::string_view name, byte_span file) {
  return sound_file_number(name, file).has_value();
}
bool is_pak(std::string_view, byte_span file) { return is_pak_archive(file); }

void read_smf(std::string_view name, byte_span file, const song_context&,
              song_sink& sink) {
  read_smf_song(name, file, sink);
}
void read_riff(std::string_view name, byte_span file, const song_context&,
               song_sink& sink) {
  read_riff_midi_song(name, file, sink);
}
void read_xmi(std::string_view name, byte_span file, const song_context&,
              song_sink& sink) {
  read_xmidi_songs(name, file, sink);
}

void read_sound(std::string_view name, byte_span file,
                const song_context& context, song_sink& sink) {
  // The recogniser returned only a yes, so the number is worked out again here. Name and source
  // are set after the resource is read and replace whatever the entry held.
  const auto number = sound_file_number(name, file);
  if (!number) return;
  song_entry entry = read_sound_resource(sound_file_data(file), context);
  entry.name = sound_name(*number);
  entry.source = std::string(name);
  sink.take(std::move(entry));
}

// Hands over at most pak_index_limit bytes but the full file size, which the shortened span no
// longer tells.
std::variant<pak_index, carrier_refusal> index_of(byte_span file) {
  return read_pak_index(
      file.first(std::min<std::size_t>(file.size(), pak_index_limit)),
      file.size());
}

// The songs of each member that is a song file (an archive in an archive
// is none), named after the member, the source led by the archive's name.
void read_pak(std::string_view name, byte_span file,
              const song_context& context, song_sink& sink) {
  const auto index = index_of(file);
  if (!std::holds_alternative<pak_index>(index)) return;
  sourced_sink sourced(std::string(name) + ": ", sink);
  for (const pak_member& member : std::get<pak_index>(index).members) {
    // Subtracting instead of adding offset and size avoids overflow, and the first test keeps the
    // subtraction from wrapping. In a 100-byte file, a member at 90 of size 20 is skipped, as 20 >
    // 10.
    if (member.offset > file.size() ||
        member.size > file.size() - member.offset) {
      continue;
    }
    const byte_span bytes =
        file.subspan(static_cast<std::size_t>(member.offset),
                     static_cast<std::size_t>(member.size));
    const song_format* format = find_song_format(member.name, bytes);
    // Comparing the reader pointer stops archives from recursing into each other.
    if (format == nullptr || format->read == read_pak) continue;
    format->read(member.name, bytes, context, sourced);
  }
}

// The first match wins, so the order decides when two recognisers accept the same bytes.
constexpr std::array<song_format, 5> song_formats = {{
    {"Standard MIDI File", is_smf, read_smf},
    {"RIFF MIDI file", is_riff, read_riff},
    {"XMIDI file", is_xmi, read_xmi},
    {"Sierra sound resource", is_sound, read_sound},
    {"Westwood PAK archive", is_pak, read_pak},
}};

std::string upper_case(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // toupper is undefined for negative values other than EOF, which a plain char above 0x7F can
    // be; hence the cast through unsigned char.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

std::string_view base_name(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The XMIDI files and the PAK archives' XMIDI members of a folder, each
// read whole when its head says what it is, one at a time.
class folder_songs {
 public:
  folder_songs(game_files& files, song_sink& sink)
      : files_(files), sink_(sink) {}

  // Two passes, because loose_ must be complete before any archive is read: a loose file listed
  // after an archive still hides its member. The name pointers kept in between need the list from
  // names() to stay alive and unchanged.
  void run() {
    struct kind_of_file {
      const std::string* name;
      std::uint64_t size;
      bool xmidi;
      std::uint64_t index_size;
    };
    std::vector<kind_of_file> kinds;
    for (const std::string& name : files_.names()) {
      // Two folder levels at most: "A/B/C.XMI" is kept, while "A/B/C/D.XMI" is skipped and hides
      // no member either.
      if (std::count(name.begin(), name.end(), '/') > 2) continue;
      // Entered before the size and head are read, so a loose file hides a member even when it is
      // unreadable or no XMIDI file.
      loose_.insert(upper_case(base_name(name)));
      const auto size = files_.size(name);
      if (!size) continue;
      const auto head = files_.read_part(name, 0, head_size);
      if (!head) continue;
      if (is_xmidi(*head)) {
        kinds.push_back({&name, *size, true, 0});
      } else if (looks_like_pak(*head, *size)) {
        kinds.push_back({&name, *size, false, index_size(*head, *size)});
      }
    }
    for (const kind_of_file& file : kinds) {
      if (file.xmidi) {
        read_xmidi_file(*file.name, file.size);
      } else {
        read_archive(*file.name, file.size, file.index_size);
      }
    }
  }

 private:
  void read_xmidi_file(const std::string& name, std::uint64_t size) {
    if (size > largest_song) return;
    const auto bytes =
        files_.read_part(name, 0, static_cast<std::size_t>(size));
    if (!bytes) return;
    // Named after the file alone; the source says where it lies.
    const std::string_view file_name = base_name(name);
    // For "SOUND/KYRA1A.XMI" the lead is "SOUND/"; a file at the top gets an empty one.
    sourced_sink sourced(
        std::string(name.substr(0, name.size() - file_name.size())), sink_);
    read_xmidi_songs(file_name, *bytes, sourced);
  }

  // The index stands before the first member, which the first entry
  // names: only that much of an archive is read for it.
  static std::uint64_t index_size(byte_span head, std::uint64_t size) {
    std::uint64_t limit = std::min<std::uint64_t>(size, pak_index_limit);
    if (head.size() < 4) return limit;
    const std::uint64_t little = u32_at(head, 0);
    const std::uint64_t big = big_endian_u32_at(head, 0);
    // The byte order is told by which reading fits the file. In a 1,000,000-byte archive starting
    // 00 00 01 2C, the little-endian value 738,263,040 is too large, so the big-endian 300 is
    // taken. When neither fits, the general limit stands.
    const std::uint64_t first = little <= size ? little : big;
    return first <= size ? std::min(limit, first) : limit;
  }

  void read_archive(const std::string& name, std::uint64_t size,
                    std::uint64_t index_size) {
    const auto index_bytes =
        files_.read_part(name, 0, static_cast<std::size_t>(index_size));
    if (!index_bytes) return;
    const auto index = read_pak_index(*index_bytes, size);
    if (!std::holds_alternative<pak_index>(index)) return;
    sourced_sink sourced(name + ": ", sink_);
    for (const pak_member& member : std::get<pak_index>(index).members) {
      // The game takes a loose file before an archive's member.
      if (loose_.count(upper_case(member.name)) > 0) continue;
      if (member.size > largest_song) continue;
      // Capped at the member's size, so a short member is not judged by bytes of the next one.
      const auto head =
          files_.read_part(name, member.offset,
                           static_cast<std::size_t>(std::min<std::uint64_t>(
                               member.size, head_size)));
      if (!head || !is_xmidi(*head)) continue;
      const auto bytes = files_.read_part(
          name, member.offset, static_cast<std::size_t>(member.size));
      // A read that yields fewer bytes than the index declares drops the member.
      if (!bytes || bytes->size() != member.size) continue;
      read_xmidi_songs(member.name, *bytes, sourced);
    }
  }

  game_files& files_;
  song_sink& sink_;
  // Upper-cased names without folders, so "A/KYRA1A.XMI" also hides "kyra1a.xmi" in an archive
  // under "B/".
  std::unordered_set<std::string> loose_;
};

}  // namespace

const song_format* find_song_format(std::string_view file_name,
                                    byte_span file) {
  for (const song_format& format : song_formats) {
    // Points into the static table, so the result stays valid for the whole run.
    if (format.recognises(file_name, file)) return &format;
  }
  return nullptr;
}

bool read_file_songs(std::string_view file_name, byte_span file,
                     const song_context& context, song_sink& sink) {
  const song_format* format = find_song_format(file_name, file);
  if (format == nullptr) return false;
  // An archive is a file of songs only when a member is one.
  counting_sink counted(sink);
  format->read(file_name, file, context, counted);
  // Other formats return true even if their reader sent nothing.
  return format->read != read_pak || counted.count > 0;
}

void read_folder_songs(game_files& files, const song_context& context,
                       song_sink& sink) {
  read_game_sounds(files, context, sink);
  folder_songs(files, sink).run();
}

}  // namespace velqora
