// The web page's only way into the conversion core: the exports below. Every
// call the page makes into the core is in them and in the files they are
// made of (web_input.cpp: the kept input and its songs; web_result.cpp: the
// conversion's JSON; web_folder.cpp: a folder as the page reads it;
// web_songs.cpp: the songs' readers and files), so that a change of the
// core's interface is met there and nowhere else in the page.
//
// Contract of the exports (see also docs/web.md):
//
//   char* velqora_web_convert(const uint8_t* dump, size_t dump_size,
//                             const char* file_name, size_t file_name_size,
//                             uint32_t options);
//     Runs on the bytes of the chosen file the stages that
//     `velqora <file_name> <any name>` runs after reading the file, and
//     returns a JSON text (UTF-8, NUL-terminated) that the caller hands back
//     to velqora_web_free. `file_name` is the chosen file's name without a
//     folder (UTF-8, not NUL-terminated): the title comes from it when the
//     dump has no display text, exactly as the command line takes it from
//     its first argument. `options` is reserved: every file comes in one
//     call and the page chooses among them. Returns null only when the
//     result's memory cannot be had.
//
//   char* velqora_web_convert_folder(const uint8_t* request,
//                                    size_t request_size, uint32_t options);
//     Runs on a folder the stages that `velqora <folder> <any name>` runs
//     (a Sierra game's, or any other, whose files are surveyed for the one
//     that carries a set-up), reading only the parts of its files the core
//     asks for. Browser reads are asynchronous and this call is not, so the
//     page calls it again and again: each time with the folder's listing and
//     every part read so far. While the core asks for bytes the page has not
//     given, the result is
//       {"status": "need", "survey": true or false, "parts": [{"index":
//        the file's place in the listing, "file": its name, "offset": N,
//        "size": N}, ...]}
//     and the page reads at least those bytes (never past the end of a
//     file) and calls again with them added: the first part of each file
//     the core missed in this call, each from where the given parts stop,
//     made up to at least 4096 bytes (min_request) so that a 13-byte header
//     and the data after it come in one read. "survey" is true once the
//     folder is no Sierra game's and its files are surveyed: every file's
//     head is asked, then more of its archives, and the page may give a
//     file whole in place of any part of it. A few calls do: of a Sierra
//     game, the map whole, then parts of one volume; of another folder, the
//     head of every file, then the indexes of its PAK archives and the
//     heads of their members, then the files that carry MT-32 data sets;
//     or, where the page gives the files whole, the heads and then nothing
//     more. When nothing is missing,
//     the result is velqora_web_convert's JSON (returned, like it, to
//     velqora_web_free), the title taken from the folder's name when the
//     set-up has no display text, as the command line takes it from its
//     first argument. The listing may come in any order; parts may overlap.
//     The request, integers little-endian:
//       u32 n, n bytes    the folder's name (UTF-8), without separators
//       u32 count         the files of the folder and of its sub-folders
//                         two levels deep, each: u32 n, n bytes of its path
//                         in the folder ("SOUND/INTRO.XMI"), u64 its size
//       u32 count         the parts read, each: u32 the file's place in the
//                         listing, u64 offset, u32 n, n bytes
//     A request that does not parse is refused with the reason "the page's
//     request is malformed". `options` is reserved, as for a file.
//
//   char* velqora_web_songs(void);
//     The songs of the input last converted (the file, or the folder), as
//     `velqora --songs <input> <folder>` lists them, read once by the
//     conversion (whose JSON file lists them too; of a folder, their parts
//     are asked for as the set-up's are, after it, survey false):
//       {"status": "listed", "songs": [{"file": the .mid's name as --songs
//        writes it, "source": where it lies ("MUSIC.XMI, song 2"),
//        "outcome": "music" | "no_music" | "digital" | "damaged",
//        "reason": a damaged song's, "written": whether --songs writes it,
//        "note": why not ("nothing for the MT-32", "a digital sound",
//        "damaged: <reason>", "an earlier song has this name") or "",
//        "length_ms", "length" ("m:ss"), "channels": [1..16],
//        "programs": [1..128], in the order first selected}, ...]}
//     (none when the input holds no song, or only silent ones). An input
//     refused (one without a set-up: a Standard MIDI File of music alone,
//     a folder of XMIDI files) still lists its songs, and gives them below
//     on the MT-32 as it powers on, as --songs writes them after "Its songs
//     are written without a set-up."
//
//   char* velqora_web_song_file(uint32_t index);
//     Song `index` of the list as a .mid, byte for byte the file --songs
//     writes: {"status": "written", "file": its name, "bytes": base64}, or
//     {"status": "refused", "error": why} for a song not written. Only that
//     song is converted.
//
//   char* velqora_web_song_events(uint32_t index);
//     Song `index` for playing: {"status": "written", "file", "end_ms",
//     "parts": [the MIDI channel of parts 1 to 8, or null], "rhythm",
//     "events": [[ms, byte, ...], ...]}: every channel and SysEx message of
//     the song (a DT1 without data never among them) at its time from the
//     song's start through the song's tempo map, to the microsecond;
//     markers and tempo events left out.
//
//   char* velqora_web_songs_zip(void);
//     Every written song's .mid, named as listed, in one .zip of stored
//     files: {"status": "written", "count": N, "bytes": base64}.
//
//   void velqora_web_free(char* json);
//
// The JSON text:
//   {"status": "written" | "refused",
//    "error": "" or the reason of a refusal as the command line prints it
//             (its lines before "Aborting...", joined by line feeds),
//    "title": the bank title,
//    "patches": [{"number": 0..127, "name": ..., "source": ...}, ...]
//                (128 entries, none when refused; the names as the .INS
//                holds them, the source "built-in A 1", "memory 12" ...),
//    "rhythm": [{"key": 24..108, "name": ..., "source": ...}, ...]
//                (the keys that have a name; source "rhythm R1",
//                "memory 3"),
//    "notes": [the lines the command line writes to standard error about the
//              dump, without their line ends],
//    "setup_notes": {"<format>": the line the command line says once it
//              has written that set-up file ("The set-up: N messages, ...")},
//    "setup_refusal": why there are no set-up files ("The input writes
//              nothing the MT-32 keeps: ..."), or "",
//    "setup_send": {"messages": [{"offset": where the message starts in
//              the .syx, "size": its bytes, F0 to F7, "time": ms from the
//              start of the send at which it leaves}, ...], "end_ms": when
//              the device has taken the last one} (schedule_setup: the
//              .mid's pacing; the page sends by it and by nothing else; no
//              messages when there is no set-up),
//    "channels": {"part1": the MIDI channel (1 to 16) on which part 1
//              listens once the set-up is in, "rhythm": the rhythm part's;
//              null for a part that listens to none},
//    "files": {"<format>": base64 of each file's bytes, as
//              `velqora --device-names --format <format> <file_name> name`
//              writes it (every name the sound the device plays, in the
//              .INS too), and "<format>_drums" for a format that --drums
//              changes (ins), as `velqora --drums ...` writes it; none when
//              refused, and none of the set-up files when the input writes
//              nothing the device keeps},
//    "formats": [{"name", "extension", "description", "readers" (programs
//                separated by ", "), "media_type", "drums" (whether a
//                "<name>_drums" file is given), "setup" (whether it is the
//                set-up itself rather than names)}, ...] (the program's
//                table of formats, in its order, refused or not)}
// Texts come from bytes: a valid UTF-8 sequence stands as it is, any other
// byte of 0x80 or more is read as Windows-1252 (the code page of the
// sequencers that read .INS files), U+FFFD where that has no character. The
// files are base64 so that a download holds the exact bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "dump/timbre_name.h"
#include "web/web_input.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define VELQORA_WEB_EXPORT extern "C" EMSCRIPTEN_KEEPALIVE
#else
#define VELQORA_WEB_EXPORT extern "C"
#endif

namespace velqora::web {
namespace {

// The JSON for the caller, who hands it back to velqora_web_free.
char* json_result(const std::string& json) {
  char* result = static_cast<char*>(std::malloc(json.size() + 1));
  if (result != nullptr) std::memcpy(result, json.c_str(), json.size() + 1);
  return result;
}

}  // namespace
}  // namespace velqora::web

VELQORA_WEB_EXPORT char* velqora_web_convert(const std::uint8_t* dump,
                                             std::size_t dump_size,
                                             const char* file_name,
                                             std::size_t file_name_size,
                                             std::uint32_t options) {
  // Every file comes in one call; the page chooses among them.
  static_cast<void>(options);
  const velqora::byte_span bytes(dump, dump == nullptr ? 0 : dump_size);
  const std::string_view name(file_name,
                              file_name == nullptr ? 0 : file_name_size);
  return velqora::web::json_result(velqora::web::convert(bytes, name));
}

VELQORA_WEB_EXPORT char* velqora_web_convert_folder(const std::uint8_t* request,
                                                    std::size_t request_size,
                                                    std::uint32_t options) {
  static_cast<void>(options);
  const velqora::byte_span bytes(request,
                                 request == nullptr ? 0 : request_size);
  return velqora::web::json_result(velqora::web::convert_folder(bytes));
}

VELQORA_WEB_EXPORT char* velqora_web_songs() {
  return velqora::web::json_result(velqora::web::songs());
}

VELQORA_WEB_EXPORT char* velqora_web_song_file(std::uint32_t index) {
  return velqora::web::json_result(velqora::web::song_file(index));
}

VELQORA_WEB_EXPORT char* velqora_web_song_events(std::uint32_t index) {
  return velqora::web::json_result(velqora::web::song_events(index));
}

VELQORA_WEB_EXPORT char* velqora_web_songs_zip() {
  return velqora::web::json_result(velqora::web::all_songs_zip());
}

VELQORA_WEB_EXPORT void velqora_web_free(char* json) { std::free(json); }
