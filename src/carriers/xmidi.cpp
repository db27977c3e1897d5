/*
 * Walks the nested chunks of an XMIDI file and gathers what its songs' EVNT chunks send into one
 * stream, along with the damage at the lowest offset. `read_xmidi` checks the opening identifiers,
 * then has a reader walk the file with its own stack of open containers. Entering a song numbers
 * it and restarts the controller state, its EVNT chunks are read against that state, and leaving
 * it checks what is still unsent. The song count from an INFO chunk is compared with the songs
 * met, both during the walk and after it.
 */
#include "carriers/xmidi.h"

#include <algorithm>
#include <string>
#include <vector>

#include "carriers/byte_order.h"
#include "carriers/miles_controllers.h"
#include "carriers/xmidi_events.h"

namespace velqora {
namespace {

constexpr std::size_t chunk_header_size = 8;
// A container's header is followed by a four-byte type identifier, so its children start 12 bytes
// in.
constexpr std::size_t form_header_size = chunk_header_size + 4;

// What a chunk is to the walk.
enum class chunk_kind { file, directory, catalog, song, events, info, other };

// A chunk whose children the walk is reading: [.., end) holds them, and the
// walk goes on at `resume` (past a pad byte) when they are read. Nesting
// lives in a list rather than in calls, so that no file can make the walk
// run out of stack.
struct container {
  chunk_kind kind = chunk_kind::file;
  // The offset of the chunk's header, where a song without events is reported.
  std::size_t start = 0;
  // Already cut to the parent's end, so no container reaches past the file.
  std::size_t end = 0;
  std::size_t resume = 0;
  std::size_t song = 0;  // a song's number, counted from 1
  bool has_events = false;
};

// Good for one `read()`: the songs' messages build up in `out_`, which is moved out at the end.
class xmidi_reader {
 public:
  explicit xmidi_reader(byte_span file) : file_(file) {}

  std::variant<carried_messages, carrier_refusal> read() {
    walk();
    if (songs_ == 0) return carrier_refusal{"the file holds no XMID song"};
    // Noted at the file's size, so damage found earlier in the file keeps its place.
    if (named_songs_ && songs_ < *named_songs_) {
      note(file_.size(), "the file ends after " + song_count(songs_) +
                             " of the " + song_count(*named_songs_) +
                             " the INFO chunk names");
    }
    return std::move(out_);
  }

 private:
  static std::string song_count(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " song" : " songs");
  }

  void walk() {
    // The bottom container stands for the whole file; the walk is over once it is popped.
    std::vector<container> open(1);
    open.back().end = file_.size();
    open.back().resume = file_.size();
    std::size_t position = 0;
    while (!open.empty()) {
      // `position` never passes the innermost end, because children are cut to it. That also keeps
      // the subtraction below from wrapping.
      if (position >= open.back().end) {
        leave(open.back());
        position = open.back().resume;
        open.pop_back();
        continue;
      }
      const container& parent = open.back();
      const std::size_t chunk = position;
      if (parent.end - chunk < chunk_header_size) {
        note(chunk, within(parent) + " ends inside a chunk header");
        position = parent.end;
        continue;
      }
      const std::uint32_t length = big_endian_u32_at(file_, chunk + 4);
      // Lengths are 32-bit, so a chunk's end fits in 64 bits everywhere.
      const std::uint64_t declared_end =
          chunk + chunk_header_size + std::uint64_t{length};
      const auto end = static_cast<std::size_t>(
          std::min<std::uint64_t>(declared_end, parent.end));
      // Chunks of odd length are followed by a pad byte: a chunk at 12 with length 5 ends at 25,
      // and the next starts at 26. No pad is skipped when the chunk was cut short or its parent
      // ends there.
      const std::size_t resume =
          end + (length % 2 == 1 && end == declared_end && end < parent.end);
      const chunk_kind kind = kind_of(chunk, end, parent.kind);
      if (declared_end > parent.end) {
        note(chunk,
             name(chunk, kind, parent) + " runs past the end of " +
                 (parent.end == file_.size() ? "the file"
                                             : "its " + id_of(parent.kind)));
      }
      position = resume;
      switch (kind) {
        case chunk_kind::song:
          // Must come before the push, which stores the new `songs_` as the container's number.
          enter_song(chunk);
          [[fallthrough]];
        case chunk_kind::directory:
        case chunk_kind::catalog:
          // The push may move the stack's storage, so `parent` must not be used after it.
          open.push_back({kind, chunk, end, resume, songs_, false});
          // Overrides the jump to `resume`, so that the children are read next; `resume` is taken
          // up again when the container is popped.
          position = std::min(chunk + form_header_size, end);
          break;
        case chunk_kind::events:
          // `kind_of` gives `events` only directly inside a song, so the innermost container is
          // that song.
          open.back().has_events = true;
          read_events(chunk + chunk_header_size, end, open.back().song);
          break;
        case chunk_kind::info:
          read_info(chunk, end);
          break;
        default:
          break;
      }
    }
  }

  // Inside a song only EVNT counts, so a FORM nested there is skipped whole. INFO is accepted at
  // any level outside songs.
  chunk_kind kind_of(std::size_t chunk, std::size_t end,
                     chunk_kind parent) const {
    if (parent == chunk_kind::song) {
      return has_id(file_, chunk, "EVNT") ? chunk_kind::events
                                          : chunk_kind::other;
    }
    if (has_id(file_, chunk, "INFO")) return chunk_kind::info;
    // Keeps the type identifier's four bytes within the chunk before they are compared.
    if (end - chunk < form_header_size) return chunk_kind::other;
    const std::size_t type = chunk + chunk_header_size;
    if (has_id(file_, chunk, "FORM")) {
      if (has_id(file_, type, "XMID")) return chunk_kind::song;
      if (has_id(file_, type, "XDIR")) return chunk_kind::directory;
    }
    if (has_id(file_, chunk, "CAT ") && has_id(file_, type, "XMID")) {
      return chunk_kind::catalog;
    }
    return chunk_kind::other;
  }

  // A chunk as the faults name it.
  std::string name(std::size_t chunk, chunk_kind kind,
                   const container& parent) const {
    // An overrun is named before `enter_song` counts the song, hence the one added.
    if (kind == chunk_kind::song) return "song " + std::to_string(songs_ + 1);
    if (kind == chunk_kind::directory || kind == chunk_kind::catalog) {
      return "the " + id_of(kind);
    }
    const bool printable =
        std::all_of(file_.begin() + chunk, file_.begin() + chunk + 4,
                    [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; });
    std::string text = "a chunk of another type";
    if (printable) {
      text = "the ";
      text.append(file_.begin() + chunk, file_.begin() + chunk + 4);
      while (text.back() == ' ') text.pop_back();
      text += " chunk";
    }
    if (parent.kind == chunk_kind::song) {
      text += " of song " + std::to_string(parent.song);
    }
    return text;
  }

  static std::string id_of(chunk_kind kind) {
    switch (kind) {
      case chunk_kind::directory:
        return "FORM XDIR chunk";
      case chunk_kind::catalog:
        return "CAT chunk";
      default:
        return "FORM chunk";
    }
  }

  // The container as a chunk header cut short names it.
  std::string within(const container& c) const {
    // A container that reaches the file's end was cut by that end, so the file is named instead.
    if (c.end == file_.size()) return "the file";
    if (c.kind == chunk_kind::song) return "song " + std::to_string(c.song);
    return "the " + id_of(c.kind);
  }

  void enter_song(std::size_t chunk) {
    ++songs_;
    controllers_.start_song();
    // Equality notes only the first song too many: with 2 named, song 3 is noted and song 4 is
    // not.
    if (named_songs_ && songs_ == *named_songs_ + 1) {
      note(chunk, "song " + std::to_string(songs_) + " is past the " +
                      song_count(*named_songs_) + " the INFO chunk names");
    }
  }

  // Runs just before the container is popped, when all of a song's chunks have been read.
  void leave(const container& c) {
    if (c.kind != chunk_kind::song) return;
    if (!c.has_events) note(c.start, song_fault(c.song, "has no EVNT chunk"));
    if (auto fault = controllers_.unsent()) {
      note(c.end, song_fault(c.song, *fault));
    }
  }

  void read_info(std::size_t chunk, std::size_t end) {
    const std::size_t data = chunk + chunk_header_size;
    if (end - data < 2) {
      note(chunk, "the INFO chunk is shorter than 2 bytes");
      return;
    }
    // Read with `u16_at`, unlike the big-endian chunk lengths. A later INFO chunk replaces the
    // count.
    named_songs_ = u16_at(file_, data);
  }

  void read_events(std::size_t begin, std::size_t end, std::size_t song) {
    // A fault ends only this chunk's reading; the walk goes on with the next chunk.
    if (auto fault = read_xmidi_events(file_, begin, end, out_, controllers_)) {
      note(fault->offset, song_fault(song, fault->what));
    }
  }

  static std::string song_fault(std::size_t song, const std::string& what) {
    return "song " + std::to_string(song) + " " + what;
  }

  // Keeps the first damage a reading from start to end meets: the one at
  // the lowest offset, of two at one offset the first noted.
  void note(std::size_t offset, std::string fault) {
    // Faults do not arrive in file order: a song at 34 without events is noted only on leaving it,
    // and must still replace damage noted at 60 inside it.
    if (!out_.damage || offset < out_.damage->offset) {
      out_.damage = carrier_damage{offset, std::move(fault)};
    }
  }

  byte_span file_;
  carried_messages out_;
  miles_controllers controllers_;
  // Counted on entry, so it is also the number of the song entered last.
  std::size_t songs_ = 0;
  // Empty until an INFO chunk of at least 2 bytes is read; without one, no count is checked.
  std::optional<std::size_t> named_songs_;  // by the INFO chunk
};

}  // namespace

bool is_xmidi(byte_span file) {
  if (file.size() < form_header_size) return false;
  const std::size_t type = chunk_header_size;
  if (has_id(file, 0, "FORM")) {
    return has_id(file, type, "XDIR") || has_id(file, type, "XMID");
  }
  return has_id(file, 0, "CAT ") && has_id(file, type, "XMID");
}

std::variant<carried_messages, carrier_refusal> read_xmidi(byte_span file) {
  // The walk skips chunks it does not know, so without this test a file opening with some other
  // chunk could still yield songs.
  if (!is_xmidi(file)) {
    return carrier_refusal{
        "the file does not start with an XMIDI FORM or CAT chunk"};
  }
  return xmidi_reader(file).read();
}

}  // namespace velqora
