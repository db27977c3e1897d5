#ifndef VELQORA_TOOLS_DUMP_BUILDER_H_
#define VELQORA_TOOLS_DUMP_BUILDER_H_

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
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

// `value` in `size` bytes, most significant first (Standard MIDI Files,
// IFF) or least significant first (RIFF, Cakewalk, Sierra's maps).
void append_big_endian(bytes& out, std::uint32_t value, int size = 4);
void append_little_endian(bytes& out, std::uint32_t value, int size = 4);

// The characters of `text` (a chunk id) as they stand. Out of line: GCC 12
// at -O3 warns, wrongly, of inserting a few characters inline after a short
// initializer list.
void append_text(bytes& out, std::string_view text);

// `text` as bytes, padded with spaces to `width` (or cut to it).
bytes padded_text(std::string_view text, std::size_t width);

// One 8-byte patch entry: group, number, key shift, then the power-on fine
// tune 50, bender range 12, assign mode 0, reverb on, and the dummy byte.
bytes patch_entry(std::uint8_t group, std::uint8_t number,
                  std::uint8_t key_shift = 24);

// A timbre's 246 parameter bytes: the name padded to 10 bytes, then
// placeholder parameters that the device plays as silence (partial 1 alone,
// its TVA envelope levels 0). For a name that needs no sound.
bytes timbre_parameters(std::string_view name);

// A timbre's 246 parameter bytes that the device plays: the name padded to
// 10 bytes, then a sound of `kind` written by hand from the documented
// parameters, every partial it lets through heard (see tools/voices.cpp for
// what that takes), each a square or sawtooth wave, no PCM sample. The kinds
// are those voice_kinds names: pad (slow swell), keys (struck, fading to a
// soft hold), brass (swelling, the filter opening), bass (an octave down,
// plucked), pluck, lead (steady, vibrato), bell (ringing overtone, slow
// fade), organ (held at full level), perc (a falling drum) and fx (rising,
// wobbling). Nothing for a kind it does not know.
std::optional<bytes> voice_parameters(std::string_view kind,
                                      std::string_view name);
std::vector<std::string_view> voice_kinds();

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

// The messages of synthetic_song in every container, each holding the
// dump's data sets in its order: the song, the song in a RIFF MIDI file, an
// XMIDI song of SysEx events, a Cakewalk work file of 64 KiB banks, and a
// capture never stopped (track length 0, no end-of-track event).
struct containers {
  bytes dump;
  bytes song;
  bytes riff_midi;
  bytes xmidi;
  bytes work_file;
  bytes capture;
};
containers synthetic_containers(std::size_t size, std::uint32_t seed = 1);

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
// parameters timbre:NAME, with "_" for a space in the name (a placeholder
// sound: its envelope levels are 0, and the device plays it as silence); a
// timbre that sounds voice:KIND:NAME, KIND one of voice_kinds. A patch entry,
// a timbre or a voice repeats like a byte: patch:2:0:24*48.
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
// A RIFF MIDI file: "rmi" starts one, and builds the Standard MIDI File of
// its "data" chunk from the directives after it as smf does. RIFF sizes are
// little-endian and counted, an odd chunk gets its pad byte.
//
//   rmi FORMAT DIVISION [tracks=N] [length=N] [riff=N] [data=N] item...
//                           as smf; riff= and data= give the sizes of the
//                           RIFF chunk and of the data chunk (to make damage)
//   riff-chunk TYPE [length=N] item...   a RIFF chunk of another type
//                           ("LIST"), before the data chunk when given before
//                           the first track, else after it
//
// A Miles XMIDI file: "xmi" starts one, and the directives after it up to
// the next section build it. Chunk lengths are big-endian and counted, an
// odd chunk gets its pad byte, unless an option gives a length (to make
// damage).
//
//   xmi xdir|bare [form=N] [cat=N] [songs=N]
//                           xdir: FORM XDIR holding INFO and the song
//                           count, then CAT XMID holding the songs; bare: the
//                           one song's FORM XMID alone. form= and cat= give
//                           the lengths of the FORM XDIR and CAT chunks,
//                           songs= the count INFO names
//   song [length=N] [events=N]   a FORM XMID song; length= gives its FORM
//                           length, events= its EVNT length; the events
//                           below go into its EVNT chunk
//   timb item...            a TIMB chunk of the song, before its events
//   note INTERVAL DURATION item...   the items (9n key velocity), then the
//                           duration as a variable-length number
//   miles-dt1 INTERVAL QUEUE HI MID LO item...
//                           the controller events (channel 1) a Miles
//                           MT-32 driver turns into a DT1 of the items to
//                           HI MID LO through queue QUEUE (1 to 3): the three
//                           address bytes, a data byte each item but the
//                           last, and the last as the final data byte
//
// delta, sysex, sysex-dt1, packet, escape-dt1, meta and end-of-track are
// those of smf, with an interval where smf has a delta time and no "|":
// an interval N is written as bytes of 127 and then the rest, if any, so 0
// is no bytes. raw and dt1 add their bytes to the current song's events, or
// after the file before any song.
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
// A Cakewalk work file: "wrk" starts one, and the chunks after it fill it
// in script order. Numbers are decimal; integers go in little-endian.
//
//   wrk [version=MAJOR.MINOR] [unended]
//                           "CAKEWALK" 1A, the minor then the major version
//                           byte (3.1 unless given); the end chunk FF closes
//                           the file unless unended
//   wrk-chunk ID [length=N] item...   ID, a 32-bit length, the items
//   sysex-bank KIND BANK NAME [length=N] [autosend] [port=N] [size=N] item...
//                           a SysEx bank chunk of kind 6 (bank u8, size
//                           u16, autosend u8), 20 (bank u16, size u32,
//                           port * 16 + autosend u8) or 44 (bank u16,
//                           size u32, port u16, autosend u8), then the name's
//                           length u8, the name and the items as the bank's
//                           data. NAME has "_" for a space, "-" for an
//                           empty name; size is the data's unless given
//
// raw and dt1 add their bytes to the data of the last chunk (to a bank's
// data, counted in its size); before any chunk, to the file after the
// header. A chunk's length is counted unless "length=N" gives one.
//
// A Westwood PAK archive: "pak" starts one, and it holds every directive
// after it, to the end of the script (or of the file, in a folder script).
// Offsets are 32-bit and count from the archive's first byte.
//
//   pak [big-endian] [end=zero|size|name|first]
//                           the index: each member's offset and NUL-
//                           terminated name, in script order, then its
//                           ending: zero, four zero bytes (as Kyrandia
//                           writes it; unless given); size, the offset of
//                           the file's end; name, the offset of the file's
//                           end and an empty name; first, nothing, the
//                           index reaches the first member. big-endian:
//                           the offsets of the Amiga releases
//   member NAME [offset=N]  a member, its content right after the one
//                           before; offset= gives the offset the index
//                           names (to make damage)
//
// A member's content is what the directives after it make up to the next
// member, as a script of its own would: loose bytes and whole sections
// (smf, rmi, xmi, wrk, sierra), but no pak.
//
// A game script, whose first directive is game, and a folder script, whose
// first directive is folder, compile to a folder instead
// (compile_game_script); compile_script refuses them.
//
// On a fault, nothing, and `error` says where and why.
std::optional<bytes> compile_script(std::string_view script,
                                    std::string& error);

// The files of a folder: name -> bytes; a name holding "/" is that of a
// file in a sub-folder.
using game_files = std::map<std::string, bytes>;

// Whether the script makes a folder: its first directive is game or folder.
bool is_game_script(std::string_view script);

// Compiles a script that makes a folder: a folder script or a game script.
//
// A folder script holds files that file scripts make, a PAK archive or a
// song each, say:
//
//   folder                  first
//   file PATH               a file, filled by the directives after it up to
//                           the next file as compile_script fills a file (a
//                           file without any is empty); PATH is names joined
//                           by "/", the folders holding the file:
//                           SOUND/INTRO.XMI
//
// Its names in game_files are the paths.
//
// A game script: a Sierra SCI game folder holding the MT-32 set-up
// as patch 1 in a resource map and volumes, as a loose patch file, or in
// MT32.DRV. The script's lines are those of compile_script.
//
//   game GENERATION         first: sci0, sci01, sci1-early, sci1-middle,
//                           kq5-fmtowns, sci1-late, sci11, sci2 or sci21;
//                           the map, volume entries and method numbers of
//                           that generation
//
// Patch 1's content: the sierra part directives (after-text ... partial-
// reserve, raw, dt1) build it in the classic layout, as "sierra no-header"
// would; "sierra header" puts 89 00 into the resource itself, as no game
// does. In the GM layout instead:
//
//   layout gm [length=N]    1153 bytes of tables, u16 N, N bytes of MIDI;
//                           N is the stream's length unless given
//   tables item...          the first bytes of the tables; the rest map
//                           programs and keys to themselves
//   stream item...          MIDI bytes as they stand: "C0 05", running
//                           status "3C 40"
//   stream-dt1 HI MID LO item...   a bare DT1 SysEx, F0 to F7
//   stream-dat HI MID LO item...   the same with Roland's DAT command 42
//
// raw and dt1 add bytes after the parts (classic) or after the stream,
// outside N (GM). "layout classic" is "sierra no-header". Without content
// directives the folder has no patch 1; a folder without any resource still
// has its map and an empty first volume.
//
// Where patch 1 goes and how it is stored:
//
//   patch-method METHOD [ascii] [dict=4|5|6]
//                           stored (default), lzw, huffman, lzw1, dcl or
//                           stac; the entry gets the generation's number
//                           for it (SCI0/SCI01 lzw 1, huffman 2; SCI1 to
//                           SCI1.1 huffman 1, lzw1 2; SCI1.1 dcl 18; SCI2
//                           and SCI2.1 stac 32), and a method the
//                           generation has no number for is a fault. ascii
//                           and dict: DCL's literal coding and dictionary
//                           size (binary, 6: 4 KiB, unless given)
//   patch-volume N          the volume of patch 1: RESOURCE.00N (RESSCI.00N
//                           with RESMAP.00N in SCI2.1); by default the
//                           first, .001 in SCI0, SCI01 and SCI2.1, else .000.
//                           Each lower volume from the first holds a view.
//   filler N [method=METHOD]
//                           N views before patch 1 in its volume and its
//                           map, packed as the generation packs views (SCI0
//                           and SCI01 lzw, SCI1 lzw1, SCI1.1 dcl, SCI2 stac)
//                           unless given: a reader that judges the method
//                           numbers by the views judges right
//   method-number N         the entry's method number, whatever the method
//   declared-size N         the entry's unpacked size
//   map-offset N            the offset the map names for patch 1
//   map-volume N            the volume it names (SCI2.1: the RESMAP.00N
//                           that lists it)
//                           (patch-method to map-volume are faults when
//                           patch 1 is in no volume)
//   external NAME [type=HH] [extra=N] [only]
//                           patch 1 also as a loose file NAME (PATCH.001,
//                           1.pat, 001.pat): type byte HH (89 unless
//                           given), N, N bytes 01 02 ..., then the
//                           resource; only: not in a volume
//
// Sound resources (type 4), in patch 1's volume after it, in script order,
// each listed in the map; a number given twice is two entries (the engine
// takes the first in the SCI0 maps, the last in the others):
//
//   sound NUMBER [layout=sci0|sci0-early|tracks] [method=METHOD]
//         [file=NAME] [only]
//                           starts a sound; the sound directives after it
//                           fill it. layout: the 0x21-byte SCI0 header and
//                           one event stream (sci0, the default in SCI0
//                           games), the earliest 0x11-byte header
//                           (sci0-early), or a track list (tracks, the
//                           default from SCI01 on). method: as patch-method,
//                           the generation's view method unless given.
//                           file=NAME: also a loose sound file NAME
//                           (sound.001, 1.snd): 84 00, then the resource;
//                           only: not in a volume
//   sound-header item...    SCI0 layouts: the header from its first byte
//                           (the digital flag, then voice count and play
//                           mask per channel, or one flag byte per channel),
//                           zero to its size
//   sound-events item...    SCI0 layouts: event bytes after the header, as
//                           they stand ("00 91 3C 40 0A 3C 00 00 FC"); with
//                           tracks, more bytes of the last channel
//   sound-track DEVICE      tracks: a track for device DEVICE (hex: 0C the
//                           MT-32, F0 digital)
//   sound-channel item...   tracks: a channel of the last track, the items
//                           its data from the two header bytes on; the
//                           entries' offsets and sizes are counted, each
//                           entry's first word is 0
//
// Nothing is added to a sound's bytes: the end marker FC is an item.
//
//   sounds COUNT [first=N] [layout=...] [method=...]
//                           COUNT filler songs numbered from N (one past
//                           the highest sound given, or 1), 2 to 5 KB each
//                           before packing: eight channels for the MT-32
//                           and the AdLib, drums with the rhythm part on, a
//                           loop point, F8 delays and running status; each
//                           number makes its own song. layout and method
//                           as for sound
//
// Other files:
//
//   mt32drv SIZE [gap]      MT32.DRV of SIZE bytes, laid out as a driver of
//                           2771 bytes (texts at 0x29, then volume, reverb
//                           mode, reverb SysEx and data, 2235 bytes of code,
//                           patches 1-48) or, any other size, of 1747 to
//                           1773 (48-byte program map at 0x29, texts at
//                           0x59, volume, a 13-byte reverb SysEx); gap: two
//                           zero bytes before the texts. The directives
//                           after it fill it: before-text, after-text,
//                           goodbye-text, settings (volume and the rest,
//                           100 and a reverb DT1 unless given), patches
//                           1-48 (2771) or program-map item... (48 bytes,
//                           the others), until sierra or layout goes back
//                           to patch 1
//   bytes FILE item...      a file of these bytes, in place of a made one
//                           of the same name in any case
//   truncate FILE BYTES     cuts a file, found in any case, to BYTES bytes
//   names upper|lower       the case of the names of the map, volumes and
//                           MT32.DRV (upper, as DOS games ship them, unless
//                           given); external and bytes files keep theirs
//
// On a fault, nothing, and `error` says where and why.
std::optional<game_files> compile_game_script(std::string_view script,
                                              std::string& error);

}  // namespace velqora::dump_builder

#endif  // VELQORA_TOOLS_DUMP_BUILDER_H_
