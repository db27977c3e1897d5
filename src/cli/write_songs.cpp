#include "cli/write_songs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#else
#include <sys/stat.h>
#endif

#include "bank/read_bank.h"
#include "cli/file_names.h"
#include "cli/new_file.h"
#include "cli/read_input.h"
#include "cli/run_conversion.h"
#include "cli/song_input.h"
#include "dump/reading_rule.h"
#include "songs/listed_song.h"
#include "writers/song_midi.h"

namespace velqora {
namespace {

// The characters of UTF-8 text, as a terminal lines them up.
std::size_t characters(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(),
      [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string padded(std::string_view text, std::size_t width) {
  std::string out(text);
  const std::size_t count = characters(text);
  if (count < width) out.append(width - count, ' ');
  return out;
}

std::string right_aligned(std::string_view text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') +
         std::string(text);
}

std::string path_in(std::string_view folder, std::string_view file) {
  std::string path(folder);
  if (!path.empty() && path.back() != '/'
#ifdef _WIN32
      && path.back() != '\\'
#endif
  ) {
    path += '/';
  }
  return path + std::string(file);
}

// The columns of the songs' lines: the widest file name and length of
// those written.
struct song_columns {
  std::size_t file = 0;
  std::size_t length = 0;
};

song_columns columns_of(const std::vector<listed_song>& songs) {
  song_columns columns;
  for (const listed_song& song : songs) {
    // A damaged song, or one whose name is taken, is a warning, not a line.
    if (song.what == song_entry::outcome::damaged || song.name_taken) continue;
    columns.file = std::max(columns.file, characters(song.file));
    if (song.written()) {
      columns.length =
          std::max(columns.length, song_length_text(song.length_ms).size());
    }
  }
  return columns;
}

// Writes each song it is given into the folder, with its line on the
// console and in the log, and the warning of one that is not written.
class song_writer final : public song_sink {
 public:
  song_writer(const bank& names, std::string_view folder, song_columns columns,
              console_log& out)
      : names_(names),
        setup_(time_setup(names)),
        folder_(folder),
        columns_(columns),
        out_(out) {}

  void take(song_entry&& entry) override {
    if (stopped_) return;
    const listed_song& listed = lister_.list(entry);
    if (listed.what == song_entry::outcome::damaged) {
      out_.error("warning: " + listed.file + ": " + listed.reason +
                 ": not written\n");
      failed_ = true;
      return;
    }
    if (listed.name_taken) {
      out_.error("warning: " + listed.file + ": " + listed.source + ": " +
                 unwritten_reason(listed) + ": not written\n");
      failed_ = true;
      return;
    }
    std::string line = padded(listed.file, columns_.file) + "  ";
    if (!listed.written()) {
      out_.say(line + std::string(columns_.length, ' ') + "  " + listed.source +
               ": " + unwritten_reason(listed) + ": not written\n");
      return;
    }
    line += right_aligned(song_length_text(listed.length_ms), columns_.length) +
            "  " + listed.source;
    if (!write_file(listed.file,
                    write_song_midi(names_, setup_, entry.name, entry.music))) {
      stopped_ = true;
      failed_ = true;
      return;
    }
    out_.say(line + "\n");
    ++written_;
  }

  std::size_t written() const { return written_; }
  bool failed() const { return failed_; }
  // A file could not be made or written: the run ends there.
  bool stopped() const { return stopped_; }

 private:
  // Creates the file new, never over one that is there, and writes it
  // whole; a failed write leaves no partial file.
  bool write_file(std::string_view file, const std::string& bytes) {
    const std::string path = path_in(folder_, file);
    file_handle stream = create_new_file(path);
    if (!stream) {
      out_.error_naming("Cannot create \"", path,
                        "\": " + system_reason() + "\n");
      return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(),
                                     stream.get()) == bytes.size();
    std::string reason = written ? "" : system_reason();
    const bool closed = std::fclose(stream.release()) == 0;
    if (written && closed) return true;
    if (reason.empty()) reason = system_reason();
    out_.error_naming("Cannot write \"", path, "\": " + reason + "\n");
    remove_file(path);
    return false;
  }

  const bank& names_;
  const timed_setup setup_;
  std::string folder_;
  song_columns columns_;
  console_log& out_;
  // The songs read so far, which judges a song's name taken as the first
  // reading did.
  song_lister lister_;
  std::size_t written_ = 0;
  bool failed_ = false;
  bool stopped_ = false;
};

// The file of the songs that is already in `folder`, if any.
std::optional<std::string> existing_file(
    std::string_view folder, const std::vector<listed_song>& songs) {
  for (const listed_song& song : songs) {
    if (!song.written()) continue;
    std::error_code error;
    const std::string path = path_in(folder, song.file);
    if (std::filesystem::exists(native_path(path), error)) {
      return path;
    }
  }
  return std::nullopt;
}

// Makes the folder when it is missing, only its last level. False, said,
// when it is a file or cannot be made.
bool make_folder(std::string_view folder, console_log& out) {
  std::error_code error;
  const auto status = std::filesystem::status(native_path(folder), error);
  if (std::filesystem::is_directory(status)) return true;
  if (std::filesystem::exists(status)) {
    out.error_naming("Cannot write songs into \"", folder,
                     "\": it is a file, not a folder\n");
    return false;
  }
  // The C library's call, so that the reason is in the words of every other
  // failure the program reports (strerror), on every system.
#ifdef _WIN32
  const bool made = _wmkdir(wide_text(folder).c_str()) == 0;
#else
  const bool made = mkdir(std::string(folder).c_str(), 0777) == 0;
#endif
  if (!made) {
    out.error_naming("Cannot create \"", folder,
                     "\": " + system_reason() + "\n");
    return false;
  }
  return true;
}

// The same text on the console and in the log, a name in it as the log
// writes names.
void say_naming(console_log& out, std::string_view before,
                std::string_view name, std::string_view after) {
  out.print(std::string(before) + std::string(name) + std::string(after));
  out.log(std::string(before) + logged_name(name) + std::string(after));
}

}  // namespace

int write_input_songs(std::string_view input, std::string_view folder,
                      console_log& out) {
  out.hold_console();
  out.hold_log();
  std::optional<bank> names = read_input_bank(
      input, out, [] { return true; }, true, reading_rule::device);

  std::optional<song_input> songs_of = song_input::open(input);
  song_lister lister;
  if (songs_of) songs_of->read(lister);
  clear_if_all_silent(lister.songs());
  const std::vector<listed_song>& songs = lister.songs();

  // After a bank's reading the console stands at the end of its line of
  // dots; after a refusal or a note, at the start of a line.
  std::string_view console_break = "\n\n";
  if (names) {
    out.release_console();
    out.release_log();
  } else if (!songs_of) {
    // Not there, or not readable: as a conversion says it.
    out.release_console();
    out.release_log();
    return exit_failed;
  } else {
    out.cut_held_ending("DONE!\n");
    out.cut_held_ending("Aborting...\n");
    out.release_console();
    out.release_log();
    if (songs.empty()) {
      say_naming(out, "No songs found in \"", input,
                 "\" either.\nAborting...\nDONE!\n");
      return exit_failed;
    }
    out.say("Its songs are written without a set-up.\n");
    console_break = "\n";
    names = power_on_bank();
  }

  if (songs.empty()) {
    out.print(console_break);
    out.log("\n");
    say_naming(out, "No songs found in \"", input, "\".\n\nDONE!\n");
    return exit_failed;
  }
  if (const auto existing = existing_file(folder, songs)) {
    out.print(console_break);
    out.log("\n");
    say_naming(out, "File \"", *existing,
               "\" already exists: no song was written.\nAborting...\n");
    return exit_failed;
  }
  out.print(console_break);
  out.log("\n");
  say_naming(out, "Writing songs into \"", folder, "\"...\n\n");
  // A run that writes no file makes no folder.
  const bool any_written =
      std::any_of(songs.begin(), songs.end(),
                  [](const listed_song& song) { return song.written(); });
  if (any_written && !make_folder(folder, out)) return exit_failed;
  song_writer writer(*names, folder, columns_of(songs), out);
  songs_of->read(writer);
  if (writer.stopped()) return exit_failed;

  const std::size_t count = writer.written();
  if (count == 0) {
    out.say("\nNo song was written.\n\nDONE!\n");
    return exit_failed;
  }
  // Built by appending: GCC 12 at -O3 warns, wrongly, of a short literal
  // put in front of a string.
  std::string summary = "\n";
  summary += std::to_string(count);
  summary += count == 1 ? " song written into \"" : " songs written into \"";
  say_naming(out, summary, folder, "\".\n\nDONE!\n");
  return writer.failed() ? exit_failed : exit_written;
}

}  // namespace velqora
