#ifndef VELQORA_TESTS_E2E_GOLDEN_CASE_H_
#define VELQORA_TESTS_E2E_GOLDEN_CASE_H_

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velqora::golden {

namespace fs = std::filesystem;

// One end-to-end case: a folder under golden/ with
//   case.txt  the note, the arguments, the exit status and the set-up:
//               note: why the case exists
//               args: dump bank        (words; "a b" for one with spaces)
//               status: 0
//               dump: PATH SCRIPT      (a dump built from a script, whose
//                                       path is relative to golden/)
//               game: FOLDER SCRIPT    (the folder of a game script, its
//                                       path relative to golden/: its
//                                       files are set-up files)
//               fifo: PATH SCRIPT      (a FIFO that another process feeds
//                                       with the dump built from SCRIPT, as
//                                       a pipe would; POSIX only)
//               file: PATH TEXT        (a file holding TEXT and a line feed;
//                                       "PATH" in quotes may hold spaces)
//               dir: PATH
//               fsize: BYTES           (no file the run writes may grow
//                                       past BYTES: writes then fail)
//               platform: NAME         (linux or windows: the case is run
//                                       there only)
//   stdout    the expected standard output, byte for byte
//   stderr    the expected standard error (absent: none)
//   expect/   every file the run makes or changes, byte for byte
// After the run, the working folder must hold exactly the set-up files,
// unchanged unless expect/ says otherwise, and the files of expect/.
struct golden_case {
  std::string name;
  std::string note;
  std::vector<std::string> args;
  int status = 0;
  unsigned long file_size_limit = 0;               // 0: no limit
  std::string platform;                            // empty: every platform
  std::map<std::string, std::string> setup_files;  // path -> bytes
  std::map<std::string, std::string> setup_fifos;  // path -> bytes fed
  std::vector<std::string> setup_dirs;
  std::string stdout_text;
  std::string stderr_text;
  std::map<std::string, std::string> expected_files;
};

// Reads the case in `folder`; on a fault returns nothing and says why.
std::optional<golden_case> load_case(const fs::path& golden_root,
                                     const std::string& name,
                                     std::string& error);

struct run_result {
  int status = -1;
  std::string stdout_text;
  std::string stderr_text;
  std::map<std::string, std::string> files;  // the working folder afterwards
};

// How to start the program: the file to execute (looked up in PATH when it
// has no "/") and the words in front of the case's arguments, the program's
// name as invoked first.
struct program_command {
  std::string file;
  std::vector<std::string> words;
};

// Runs the program with the case's arguments in `work`, a fresh folder
// holding the case's set-up.
run_result run_case(const golden_case& c, const program_command& command,
                    const fs::path& work);

}  // namespace velqora::golden

#endif  // VELQORA_TESTS_E2E_GOLDEN_CASE_H_
