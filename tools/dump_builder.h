#ifndef VELQORA_TOOLS_DUMP_BUILDER_H_
#define VELQORA_TOOLS_DUMP_BUILDER_H_

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Makes MT-32 dumps for tests, examples and benchmarks: Roland DT1 messages
// with correct checksums, and anything else a file may hold.
namespace velqora::dump_builder {

using bytes = std::vector<std::uint8_t>;
using address = std::array<std::uint8_t, 3>;

// Roland's checksum: the value that makes address and data sum to 0 mod 128.
std::uint8_t roland_checksum(std::span<const std::uint8_t> address_and_data);

// F0 41 <device> 16 12 <address> <data> <checksum> F7.
bytes dt1_message(const address& where, std::span<const std::uint8_t> data,
                  std::uint8_t device = 0x10);

// The parts one after the other.
bytes concat(std::initializer_list<bytes> parts);
void append(bytes& out, std::span<const std::uint8_t> part);

// `text` as bytes, padded with spaces to `width` (or cut to it).
bytes padded_text(std::string_view text, std::size_t width);

// One 8-byte patch entry: group, number, key shift, then the power-on fine
// tune 50, bender range 12, assign mode 0, reverb on, and the dummy byte.
bytes patch_entry(std::uint8_t group, std::uint8_t number,
                  std::uint8_t key_shift = 24);

// A timbre's 246 parameter bytes: the name padded to 10 bytes, then
// parameters of a plain sound.
bytes timbre_parameters(std::string_view name);

// The DT1 message that fills memory timbre `slot` (0 to 63) with a timbre
// named `name`.
bytes memory_timbre(std::uint8_t slot, std::string_view name);

// A dump of `size` bytes for measuring: the display message, then the 64
// timbres and 128 patches of a bulk dump again and again, mixed with
// messages for other Roland and Yamaha devices and runs of noise bytes (never
// F0, so noise starts no message). The same `seed` gives the same dump.
bytes synthetic_dump(std::size_t size, std::uint32_t seed = 1);

// A number as a Standard MIDI File writes delta times and lengths: 7 bits a
// byte, most significant first, the top bit set on all but the last. Numbers
// past 0FFFFFFF take 5 bytes, which no reader takes: a broken number.
bytes variable_length(std::uint32_t value);

// The messages of a synthetic dump of about `size` bytes (its noise left
// out), as a format-1 song that deals them over two tracks in turn, message
// i at tick i, so that reading it merges the tracks; and as a raw dump of the
// same bytes in the same order.
struct song_and_dump {
  bytes song;
  bytes dump;
};
song_and_dump synthetic_song(std::size_t size, std::uint32_t seed = 1);

// Compiles a dump script. One directive a line; a line that starts with white
// space continues the one before with more items; "#" starts a comment.
//
//   dt1 HI MID LO item...   an MT-32 DT1 message (checksum and F7 added)
//   dt1-wrong-checksum HI MID LO item...   the same with a checksum one off
//   raw item...             the items' bytes as they stand
//
// Items: a hex byte "F0"; a hex byte repeated "00*236"; a quoted text
// "Lead 1" (escapes \" \\ \r \n and \xHH), optionally padded with spaces: "Lead
// 1"/10; a patch entry patch:GROUP:NUMBER:KEYSHIFT (decimal); a timbre's
// parameters timbre:NAME, with "_" for a space in the name. A patch entry or a
// timbre repeats like a byte: patch:2:0:24*48.
//
// A Standard MIDI File: "smf" starts one, and the directives after it up to
// the next smf or sierra (or the end) build it. Numbers are decimal, bytes
// hex; lengths are counted unless "length=N" gives one (to make damage).
//
//   smf FORMAT DIVISION [tracks=N] [length=N] item...
//                           the header chunk; the track count is that of the
//                           track directives unless given; items are extra
//                           header bytes
//   track [length=N]        an MTrk chunk; the events below go into it
//   chunk TYPE [length=N] item...   a chunk of another type, e.g. XFIH
//   delta DELTA item...     an event as it stands after its delta time: a
//                           channel event "90 3C 40", or under running
//                           status only its data bytes "3C 00"
//   sysex DELTA [length=N] item...  F0 <length> items
//   sysex-dt1 DELTA [length=N] HI MID LO item...
//                           F0 <length> and an MT-32 DT1 message past its F0,
//                           checksum and F7 added
//   packet DELTA [length=N] item... F7 <length> items: a continuation packet
//                           after an open sysex, else an escape
//   escape-dt1 DELTA [length=N] HI MID LO item...
//                           F7 <length> and a whole DT1 message, F0 to F7
//   meta DELTA TYPE [length=N] item...  FF TYPE <length> items
//   end-of-track DELTA      FF 2F 00; a track without one has none
//
// Within sysex and sysex-dt1, "|" cuts the message: the bytes after it go
// into a continuation packet of delta time 0, or N with "|N". raw and dt1
// add their bytes to the current chunk. A delta time past 0FFFFFFF is
// written in 5 bytes: a broken delta time.
//
// A Sierra SCI MT-32 patch resource: "sierra" starts one, and the part
// directives after it fill it; the parts go into the file in its own order.
//
//   sierra header|no-header   with or without the resource header 89 00
//   after-text item...        the texts, padded with spaces to 20 bytes
//   before-text item...
//   goodbye-text item...
//   settings item...          volume, reverb mode, reverb SysEx and data:
//                             47 bytes at most, the rest zero
//   patches 1-48 item...      384 bytes: 48 patch entries
//   timbres item...           the timbres, their count before them
//   patches 49-96 item...     AB CD, then 384 bytes
//   rhythm item...            with partial-reserve: DC BA, the 256-byte key
//   partial-reserve item...   map, then the 9-byte partial reserve
//
// A part not given is spaces (texts) or zero bytes; no timbres is a count of
// 0. raw and dt1 add their bytes after the parts.
//
// On a fault, nothing, and `error` says where and why.
std::optional<bytes> compile_script(std::string_view script,
                                    std::string& error);

}  // namespace velqora::dump_builder

#endif  // VELQORA_TOOLS_DUMP_BUILDER_H_
