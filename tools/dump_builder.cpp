/*
 * Makes Roland system exclusive messages and whole test dumps byte by byte, and compiles text
 * scripts into the bytes of one file or of a folder of files. The message helpers feed
 * synthetic_dump, whose output synthetic_song repacks as a two-track MIDI file. A script is parsed
 * into directives first; script_compiler then routes each to the open section and gathers the
 * finished bytes in order. A folder script runs that compiler once per file, while a game script
 * goes to game_script instead. Failures travel up as an empty optional, with the reason in the
 * caller's error string.
 */
#include "dump_builder.h"

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <variant>

#include "midi_file_script.h"
#include "pak_script.h"
#include "sci_game_script.h"
#include "script_parser.h"
#include "sierra_script.h"
#include "wrk_script.h"
#include "xmi_script.h"

namespace velqora::dump_builder {

// The checksum brings the sum of address, data and itself to a multiple of 128. For 05 02 40 the
// sum is 71, so the result is 57.
std::uint8_t roland_checksum(std::span<const std::uint8_t> address_and_data) {
  unsigned sum = 0;
  for (std::uint8_t b : address_and_data) sum += b;
  // The outer remainder matters when the sum is already a multiple of 128: 128 - 0 would give 128,
  // which does not fit in a 7-bit MIDI data byte, so it becomes 0.
  return static_cast<std::uint8_t>((128 - sum % 128) % 128);
}

bytes dt1_message(const address& where, std::span<const std::uint8_t> data,
                  std::uint8_t device) {
  bytes message;
  // Ten bytes surround the data: five of header, three of address, the checksum and the closing
  // F7.
  message.reserve(10 + data.size());
  for (std::uint8_t b : {std::uint8_t{0xF0}, std::uint8_t{0x41}, device,
                         std::uint8_t{0x16}, std::uint8_t{0x12}}) {
    message.push_back(b);
  }
  message.insert(message.end(), where.begin(), where.end());
  message.insert(message.end(), data.begin(), data.end());
  // The checksum skips the five header bytes and starts at the address. It has to be taken before
  // F7 goes in, since the end mark is not part of the sum.
  message.push_back(
      roland_checksum(std::span<const std::uint8_t>(message).subspan(5)));
  message.push_back(0xF7);
  return message;
}

bytes concat(std::initializer_list<bytes> parts) {
  bytes out;
  for (const bytes& part : parts) append(out, part);
  return out;
}

// The part must not be a view of out itself, because the insertion may move the storage it points
// to.
void append(bytes& out, std::span<const std::uint8_t> part) {
  out.insert(out.end(), part.begin(), part.end());
}

// Writes the low size bytes of value, highest first: 0x0102 with size 2 gives 01 02. Size may be
// at most 4, as a shift by 32 or more is undefined for this type.
void append_big_endian(bytes& out, std::uint32_t value, int size) {
  for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

void append_little_endian(bytes& out, std::uint32_t value, int size) {
  for (int shift = 0; shift < 8 * size; shift += 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

void append_text(bytes& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// The result has exactly width bytes: short text is filled with spaces and longer text is cut,
// which keeps the fields after a name at fixed offsets.
bytes padded_text(std::string_view text, std::size_t width) {
  bytes out(text.begin(), text.end());
  out.resize(width, ' ');
  return out;
}

bytes patch_entry(std::uint8_t group, std::uint8_t number,
                  std::uint8_t key_shift) {
  return {group, number, key_shift, 50, 12, 0, 1, 0};
}

// Comes to 10 + 4 + 4 * 58 = 246 bytes.
bytes timbre_parameters(std::string_view name) {
  bytes out = padded_text(name, 10);
  // Common block after the name: structures, partial mute, envelope mode.
  const bytes common = {0, 0, 1, 0};
  out.insert(out.end(), common.begin(), common.end());
  // Four partials of 58 bytes, each a square wave at middle pitch.
  for (int partial = 0; partial < 4; ++partial) {
    bytes block(58, 0);
    block[0] = 36;    // coarse pitch
    block[1] = 50;    // fine pitch
    block[2] = 12;    // key follow
    block[12] = 70;   // filter cutoff
    block[41] = 100;  // level
    append(out, block);
  }
  return out;
}

// Slots lie two steps apart in the middle address byte. Each step spans 128 addresses, so the 246
// bytes of a timbre fit within the 256 of its slot. Slot 63 gives 126; a slot above 63 would no
// longer fit in 7 bits.
bytes memory_timbre(std::uint8_t slot, std::string_view name) {
  return dt1_message({0x08, static_cast<std::uint8_t>(2 * slot), 0},
                     timbre_parameters(name));
}

bytes synthetic_dump(std::size_t size, std::uint32_t seed) {
  // The generator below only shifts and xors, so a state of zero would stay zero forever. The + 1
  // lets seed 0 start from 1.
  std::uint32_t state = seed * 2654435761u + 1;
  auto random = [&state](std::uint32_t bound) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state % bound;
  };
  bytes dump;
  dump.reserve(size + 1024);
  append(dump,
         dt1_message({0x20, 0, 0}, padded_text("Synthetic benchmark", 20)));
  const bytes gs_reset = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40,
                          0x00, 0x7F, 0x00, 0x41, 0xF7};
  const bytes yamaha = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
  // Yields any byte but F0, so noise cannot look like the start of a message. The draw is 0 to 254
  // and values from 240 up move by one: 239 stays EF, 240 becomes F1 and 254 becomes FF.
  auto noise_byte = [&] {
    const auto byte = static_cast<std::uint8_t>(random(255));
    return static_cast<std::uint8_t>(byte >= 0xF0 ? byte + 1 : byte);
  };
  auto noise = [&] {
    const std::uint32_t length = random(512);
    for (std::uint32_t i = 0; i < length; ++i) dump.push_back(noise_byte());
  };
  // A cycle adds some 20 KB; the last bytes are noise, so that no message is
  // cut short.
  constexpr std::size_t cycle = 32 * 1024;
  // The fixed part of a cycle is 64 timbres of 256 bytes and 4 patch messages of 266, 17448 bytes
  // in all; resets and noise come on top. The opening message takes 30 bytes, so a size up to
  // 32798 gets no cycle, just noise after that message.
  while (dump.size() + cycle < size) {
    for (std::uint8_t slot = 0; slot < 64; ++slot) {
      append(dump, memory_timbre(slot, "Synth " + std::to_string(slot)));
      if (random(4) == 0) append(dump, random(2) == 0 ? gs_reset : yamaha);
      if (random(8) == 0) noise();
    }
    // Each message carries 32 entries of 8 bytes, 256 in all, which is why the middle address byte
    // again moves by 2 per part.
    for (std::uint8_t part = 0; part < 4; ++part) {
      bytes entries;
      for (std::uint32_t k = 0; k < 32; ++k) {
        const bytes entry = patch_entry(static_cast<std::uint8_t>(random(4)),
                                        static_cast<std::uint8_t>(random(64)));
        append(entries, entry);
      }
      append(dump, dt1_message({0x05, static_cast<std::uint8_t>(2 * part), 0},
                               entries));
    }
  }
  while (dump.size() < size) dump.push_back(noise_byte());
  dump.resize(size);
  return dump;
}

// The dump returned holds just the complete messages, without the noise between them, in the order
// in which the song plays them. It is therefore shorter than size when there was noise to drop.
song_and_dump synthetic_song(std::size_t size, std::uint32_t seed) {
  const bytes source = synthetic_dump(size, seed);
  song_and_dump made;
  bytes tracks[2];
  std::size_t count = 0;
  for (std::size_t at = 0; at < source.size(); ++at) {
    if (source[at] != 0xF0) continue;
    std::size_t end = at + 1;
    while (end < source.size() && source[end] != 0xF7) ++end;
    // A message without its F7 ends the scan and goes into neither the song nor the dump, so the
    // two stay in step.
    if (end == source.size()) break;
    const auto first = source.begin() + static_cast<std::ptrdiff_t>(at);
    const auto last = source.begin() + static_cast<std::ptrdiff_t>(end) + 1;
    made.dump.insert(made.dump.end(), first, last);
    // Message i plays at tick i: the tracks take turns, and the merge must
    // interleave them.
    bytes& track = tracks[count % 2];
    // A delta counts from the previous event of the same track. Track 0 gets 0, 2, 2 and so plays
    // at ticks 0, 2, 4; track 1 gets 1, 2, 2 and plays at 1, 3, 5.
    const bytes delta = variable_length(count < 2 ? count : 2);
    ++count;
    // In a MIDI file the length follows F0 and counts what comes after it, F7 included: a 30-byte
    // message is stored with length 29.
    const bytes length =
        variable_length(static_cast<std::uint32_t>(last - first - 1));
    track.insert(track.end(), delta.begin(), delta.end());
    track.push_back(0xF0);
    track.insert(track.end(), length.begin(), length.end());
    track.insert(track.end(), first + 1, last);
    at = end;
  }
  // The header announces format 1, two tracks and 96 ticks per quarter note; the track count must
  // match the array above.
  made.song = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96};
  for (bytes& track : tracks) {
    // The end-of-track event goes in before the chunk length is written, because that length has
    // to include it.
    for (std::uint8_t b : {0x00, 0xFF, 0x2F, 0x00}) track.push_back(b);
    for (char c : {'M', 'T', 'r', 'k'})
      made.song.push_back(static_cast<std::uint8_t>(c));
    append_big_endian(made.song, static_cast<std::uint32_t>(track.size()));
    made.song.insert(made.song.end(), track.begin(), track.end());
  }
  return made;
}

namespace {

// What the directives build: loose bytes, then at most one open section at a
// time, each closed by the next or by the end of the script.
class script_compiler {
 public:
  explicit script_compiler(std::string& error) : error_(error) {}

  // The order of the tests matters. Directives for folders and games are refused before the pak
  // test, so an open pak does not receive them either.
  bool add(const directive& d) {
    if (d.kind == "game" || d.kind == "folder") {
      return fail_at(d.line,
                     "a " + d.kind +
                         " script makes a folder: compile it with "
                         "compile_game_script",
                     error_);
    }
    if (d.kind == "file") {
      return fail_at(d.line,
                     "file belongs in a folder script, which starts with "
                     "folder",
                     error_);
    }
    if (is_game_directive(d.kind)) {
      return fail_at(d.line,
                     d.kind +
                         " belongs in a game script, which starts with "
                         "game and makes a folder",
                     error_);
    }
    // A pak holds every directive after it, sections too.
    if (auto* archive = std::get_if<pak_script>(&section_)) {
      return archive->add(d, error_);
    }
    if (d.kind == "member") {
      return fail_at(d.line, "member needs a pak section", error_);
    }
    if (is_section(d.kind)) {
      // Closing first puts the previous section's bytes in the output ahead of the new one, and
      // keeps open from overwriting a section that was never finished.
      if (!close()) return false;
      return open(d);
    }
    if (auto* file = std::get_if<midi_file_script>(&section_)) {
      return is_loose(d) ? file->add_bytes(d, loose_bytes(d), error_)
                         : file->add(d, error_);
    }
    if (auto* resource = std::get_if<sierra_script>(&section_)) {
      if (!is_loose(d)) return resource->add(d, error_);
      resource->add_bytes(loose_bytes(d));
      return true;
    }
    if (auto* song = std::get_if<xmi_script>(&section_)) {
      return is_loose(d) ? song->add_bytes(d, loose_bytes(d), error_)
                         : song->add(d, error_);
    }
    if (auto* work = std::get_if<wrk_script>(&section_)) {
      return is_loose(d) ? work->add_bytes(d, loose_bytes(d), error_)
                         : work->add(d, error_);
    }
    if (!is_loose(d)) {
      return fail_at(d.line,
                     d.kind + " needs an smf, rmi, xmi, wrk or sierra section",
                     error_);
    }
    append(out_, loose_bytes(d));
    return true;
  }

  // With no section open this appends nothing and succeeds, so a script of loose bytes alone, or
  // an empty one, can be closed too. When a finish fails, the output is left as it was.
  bool close() {
    bytes part;
    if (const auto* file = std::get_if<midi_file_script>(&section_)) {
      part = file->finish();
    } else if (const auto* resource = std::get_if<sierra_script>(&section_)) {
      auto built = resource->finish(error_);
      if (!built) return false;
      part = std::move(*built);
    } else if (const auto* song = std::get_if<xmi_script>(&section_)) {
      auto built = song->finish(error_);
      if (!built) return false;
      part = std::move(*built);
    } else if (const auto* work = std::get_if<wrk_script>(&section_)) {
      auto built = work->finish(error_);
      if (!built) return false;
      part = std::move(*built);
    } else if (const auto* archive = std::get_if<pak_script>(&section_)) {
      auto built = archive->finish(error_);
      if (!built) return false;
      part = std::move(*built);
    }
    out_.insert(out_.end(), part.begin(), part.end());
    section_ = std::monostate{};
    return true;
  }

  // Call it once, after close: the bytes of a section still open are not in the output yet, and
  // the move gives the buffer away.
  bytes take() { return std::move(out_); }

 private:
  static bool is_section(std::string_view kind) {
    return kind == "smf" || kind == "rmi" || kind == "sierra" ||
           kind == "xmi" || kind == "wrk" || kind == "pak";
  }

  // Expects a kind that is_section accepts. The last branch takes whatever is left as a pak, so a
  // new section kind needs a branch here as well as its name there.
  bool open(const directive& d) {
    if (d.kind == "smf" || d.kind == "rmi") {
      auto file = midi_file_script::open(d, error_);
      if (!file) return false;
      section_ = std::move(*file);
    } else if (d.kind == "sierra") {
      auto resource = sierra_script::open(d, error_);
      if (!resource) return false;
      section_ = std::move(*resource);
    } else if (d.kind == "xmi") {
      auto song = xmi_script::open(d, error_);
      if (!song) return false;
      section_ = std::move(*song);
    } else if (d.kind == "wrk") {
      auto work = wrk_script::open(d, error_);
      if (!work) return false;
      section_ = std::move(*work);
    } else {
      auto archive = pak_script::open(d, error_);
      if (!archive) return false;
      section_ = std::move(*archive);
    }
    return true;
  }

  std::string& error_;
  bytes out_;
  std::variant<std::monostate, midi_file_script, sierra_script, xmi_script,
               wrk_script, pak_script>
      section_;
};

// A file's path in a folder script: names joined by "/", none empty, "." or
// "..", so that the file stays inside the folder.
bool is_relative_path(std::string_view path) {
  if (path.empty() || path.find('\\') != path.npos) return false;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    if (name.empty() || name == "." || name == "..") return false;
    if (slash == path.npos) break;
    path.remove_prefix(slash + 1);
    // Catches a trailing slash: "a/" leaves nothing after the prefix is removed, and the loop
    // would otherwise end and accept it.
    if (path.empty()) return false;
  }
  return true;
}

// A folder script, whose first directive is folder: each file directive
// starts a file that the directives after it, up to the next file, fill as
// a file script would.
std::optional<game_files> compile_folder_script(
    std::span<const directive> directives, std::string& error) {
  game_files files;
  std::map<std::string, std::size_t> lines;
  std::size_t at = 1;
  while (at < directives.size()) {
    const directive& file = directives[at];
    if (file.kind != "file") {
      fail_at(file.line, file.kind + " needs a file", error);
      return std::nullopt;
    }
    const std::string& path = file.arguments[0];
    if (!is_relative_path(path)) {
      fail_at(file.line, "file needs a PATH of names joined by /", error);
      return std::nullopt;
    }
    // Finds where this file's directives end. With folder, file, two directives, file, the first
    // pass has at = 1 and next = 4 and compiles the two at 2 and 3. A file directly followed by
    // another compiles to no bytes.
    std::size_t next = at + 1;
    for (; next < directives.size() && directives[next].kind != "file";
         ++next) {
      if (directives[next].kind == "folder") {
        fail_at(directives[next].line,
                "folder comes once, as the first directive", error);
        return std::nullopt;
      }
    }
    auto content =
        compile_directives(directives.subspan(at + 1, next - at - 1), error);
    if (!content) return std::nullopt;
    if (!files.emplace(path, std::move(*content)).second) {
      fail_at(file.line, path + " given twice", error);
      return std::nullopt;
    }
    lines[path] = file.line;
    at = next;
  }
  // A file named as the folder of another cannot be written out.
  for (const auto& [path, line] : lines) {
    // Paths that begin with "a/" sort together, so looking at the first one is enough. The
    // neighbour of "a" would not do: "a.b" sorts between "a" and "a/b".
    const auto inside = files.lower_bound(path + "/");
    if (inside != files.end() && inside->first.starts_with(path + "/")) {
      fail_at(line, path + " is the folder of " + inside->first, error);
      return std::nullopt;
    }
  }
  return files;
}

}  // namespace

// Seven bits go in each byte, highest group first, with the top bit set on all but the last: 200
// becomes 81 48. Zero still gives one byte, 00.
bytes variable_length(std::uint32_t value) {
  bytes out = {static_cast<std::uint8_t>(value & 0x7F)};
  for (value >>= 7; value != 0; value >>= 7) {
    out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
  }
  return out;
}

std::optional<bytes> compile_directives(std::span<const directive> directives,
                                        std::string& error) {
  script_compiler compiler(error);
  for (const directive& d : directives) {
    if (!compiler.add(d)) return std::nullopt;
  }
  // The last section has no successor to close it, so its bytes reach the output here.
  if (!compiler.close()) return std::nullopt;
  return compiler.take();
}

std::optional<bytes> compile_script(std::string_view script,
                                    std::string& error) {
  const auto directives = parse_script(script, error);
  if (!directives) return std::nullopt;
  return compile_directives(*directives, error);
}

bool is_game_script(std::string_view script) {
  // By the first directive's word alone, so that a script with a fault
  // further on still goes to the compiler that names it.
  while (!script.empty()) {
    const std::size_t end = script.find('\n');
    const std::string_view line = script.substr(0, end);
    script.remove_prefix(end == script.npos ? script.size() : end + 1);
    const std::size_t start = line.find_first_not_of(" \t\r");
    if (start == line.npos || line[start] == '#') continue;
    // Stopping at a carriage return or # lets "game" be recognised in files with CRLF line ends
    // and with a comment right behind the word. If nothing follows the word, substr clamps the
    // oversized count to the end of the line.
    const std::string_view word =
        line.substr(start, line.find_first_of(" \t\r#", start) - start);
    return word == "game" || word == "folder";
  }
  return false;
}

std::optional<game_files> compile_game_script(std::string_view script,
                                              std::string& error) {
  // The whole script is parsed before its first word is looked at, so a parse error further on is
  // reported ahead of a wrong opening directive.
  const auto directives = parse_script(script, error);
  if (!directives) return std::nullopt;
  if (!directives->empty() && directives->front().kind == "folder") {
    return compile_folder_script(*directives, error);
  }
  if (directives->empty() || directives->front().kind != "game") {
    error =
        "a game script starts with game GENERATION, a folder script with "
        "folder";
    return std::nullopt;
  }
  auto game = game_script::open(directives->front(), error);
  if (!game) return std::nullopt;
  for (std::size_t i = 1; i < directives->size(); ++i) {
    if (!game->add((*directives)[i], error)) return std::nullopt;
  }
  return game->finish(error);
}

}  // namespace velqora::dump_builder
