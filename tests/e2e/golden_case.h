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
//               file: PATH TEXT        (a file holding TEXT and a line feed)
//               dir: PATH
//               fsize: BYTES           (no file the run writes may grow
//                                       past BYTES: writes then fail)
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
  std::map<std::string, std::string> setup_files;  // path -> bytes
  std::vector<std::string> setup_dirs;
  std::string stdout_text;
  std::string stderr_text;
  std::map<std::string, std::string> expected_files;
};

std::string read_file(const fs::path& path);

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

// Runs `binary` as "velqora" with the case's arguments in `work`, a fresh
// folder holding the case's set-up.
run_result run_case(const golden_case& c, const std::string& binary,
                    const fs::path& work);

}  // namespace velqora::golden

#endif  // VELQORA_TESTS_E2E_GOLDEN_CASE_H_
