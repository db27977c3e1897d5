// velqora_mkdump SCRIPT OUTPUT: compiles a dump script (see dump_builder.h)
// into a SysEx file, a Standard MIDI File or a Sierra patch resource; a game
// script (first directive: game) or a folder script (first directive:
// folder) into a new folder OUTPUT holding its files, in sub-folders where
// their names hold "/".
// velqora_mkdump --synthetic BYTES OUTPUT: writes a synthetic dump of that
// size for measuring.
// velqora_mkdump --synthetic-song BYTES SONG DUMP: the messages of such a
// dump as a format-1 song and as a raw dump, for measuring the song's
// reading against the dump's.
// velqora_mkdump --synthetic-containers BYTES FOLDER: those messages in every
// container the program reads, in a new FOLDER: setup.syx, song.mid,
// song.rmi, song.xmi, song.wrk and capture.mid.
// Refuses to overwrite OUTPUT.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "dump_builder.h"

namespace {

bool write_new(const char* path, const velqora::dump_builder::bytes& dump) {
  std::FILE* out = std::fopen(path, "wbx");
  if (out == nullptr) {
    std::cerr << "velqora_mkdump: cannot create " << path << "\n";
    return false;
  }
  const bool written =
      std::fwrite(dump.data(), 1, dump.size(), out) == dump.size();
  return (std::fclose(out) == 0) && written;
}

// A folder that did not exist, holding the files; a name with "/" puts its
// file into sub-folders, made as needed.
bool write_folder(const char* path,
                  const velqora::dump_builder::game_files& files) {
  std::error_code error;
  if (!std::filesystem::create_directory(path, error)) {
    std::cerr << "velqora_mkdump: cannot create folder " << path << "\n";
    return false;
  }
  for (const auto& [name, content] : files) {
    const std::filesystem::path file = std::filesystem::path(path) / name;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
      std::cerr << "velqora_mkdump: cannot create folder "
                << file.parent_path().string() << "\n";
      return false;
    }
    if (!write_new(file.string().c_str(), content)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--synthetic") {
    const auto dump = velqora::dump_builder::synthetic_dump(
        static_cast<std::size_t>(std::stoull(argv[2])));
    return write_new(argv[3], dump) ? 0 : 1;
  }
  if (argc == 5 && std::string(argv[1]) == "--synthetic-song") {
    const auto files = velqora::dump_builder::synthetic_song(
        static_cast<std::size_t>(std::stoull(argv[2])));
    return write_new(argv[3], files.song) && write_new(argv[4], files.dump) ? 0
                                                                            : 1;
  }
  if (argc == 4 && std::string(argv[1]) == "--synthetic-containers") {
    const auto made = velqora::dump_builder::synthetic_containers(
        static_cast<std::size_t>(std::stoull(argv[2])));
    const velqora::dump_builder::game_files files = {
        {"setup.syx", made.dump},     {"song.mid", made.song},
        {"song.rmi", made.riff_midi}, {"song.xmi", made.xmidi},
        {"song.wrk", made.work_file}, {"capture.mid", made.capture}};
    return write_folder(argv[3], files) ? 0 : 1;
  }
  if (argc != 3) {
    std::cerr << "usage: velqora_mkdump SCRIPT OUTPUT\n"
                 "       velqora_mkdump --synthetic BYTES OUTPUT\n"
                 "       velqora_mkdump --synthetic-song BYTES SONG DUMP\n"
                 "       velqora_mkdump --synthetic-containers BYTES FOLDER\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "velqora_mkdump: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream script;
  script << in.rdbuf();
  std::string error;
  if (velqora::dump_builder::is_game_script(script.str())) {
    const auto files =
        velqora::dump_builder::compile_game_script(script.str(), error);
    if (!files) {
      std::cerr << "velqora_mkdump: " << argv[1] << ": " << error << "\n";
      return 1;
    }
    return write_folder(argv[2], *files) ? 0 : 1;
  }
  const auto dump = velqora::dump_builder::compile_script(script.str(), error);
  if (!dump) {
    std::cerr << "velqora_mkdump: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  std::FILE* out = std::fopen(argv[2], "wbx");
  if (out == nullptr) {
    std::cerr << "velqora_mkdump: cannot create " << argv[2] << "\n";
    return 1;
  }
  const bool ok =
      std::fwrite(dump->data(), 1, dump->size(), out) == dump->size() &&
      std::fclose(out) == 0;
  return ok ? 0 : 1;
}
