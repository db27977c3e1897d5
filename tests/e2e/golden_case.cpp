/*
 * Loads a golden case from its folder and runs a program against it, leaving the comparison of
 * results to the caller. load_case turns case.txt into a golden_case, compiling the dump and game
 * scripts it names into plain bytes, so run_case only has to write those bytes out. run_case then
 * builds the working folder, forks the program and one feeder per FIFO, and gathers exit status,
 * output and files into a run_result. Expected and actual files both pass through collect_files,
 * which gives them the same kind of path keys.
 */
#include "golden_case.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "dump_builder.h"
#include "read_file.h"

namespace velqora::golden {

using testing::read_file;

namespace {

// Splits on spaces, except that a word starting with a quote runs to the next quote: dump "a b"
// gives the two words dump and a b, and "" gives an empty word. A quote in the middle of a word is
// an ordinary character.
std::vector<std::string> split_words(const std::string& text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    std::string word;
    if (text[i] == '"') {
      const std::size_t end = text.find('"', i + 1);
      word = text.substr(i + 1, end - i - 1);
      i = end == std::string::npos ? text.size() : end + 1;
    } else {
      const std::size_t end = text.find(' ', i);
      word = text.substr(i, end - i);
      i = end == std::string::npos ? text.size() : end;
    }
    words.push_back(word);
  }
  return words;
}

// Keys are paths relative to root with forward slashes, so work/music/a.mid becomes music/a.mid.
// Only regular files are taken: folders leave no entry, and a FIFO is never opened, which could
// block with no writer left.
void collect_files(const fs::path& root,
                   std::map<std::string, std::string>& out) {
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      out[fs::relative(entry.path(), root).generic_string()] =
          read_file(entry.path());
    }
  }
}

}  // namespace

std::optional<golden_case> load_case(const fs::path& golden_root,
                                     const std::string& name,
                                     std::string& error) {
  const fs::path folder = golden_root / name;
  golden_case c;
  c.name = name;
  std::istringstream lines(read_file(folder / "case.txt"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    // Only the first colon separates key from value, so a value may hold colons itself.
    const std::size_t colon = line.find(':');
    const std::string key = line.substr(0, colon);
    std::string value =
        colon == std::string::npos ? "" : line.substr(colon + 1);
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
    // A first word in quotes holds spaces: file: "music/INTRO 01.mid" text.
    const bool quoted = !value.empty() && value[0] == '"';
    // For file: "music/INTRO 01.mid" text, close is 19 and the search for a space starts there,
    // past the one inside the quotes. It finds 20, so first is music/INTRO 01.mid and rest is
    // text. Without quotes the search starts at 0.
    const std::size_t close = quoted ? value.find('"', 1) : 0;
    const std::size_t space =
        value.find(' ', close == std::string::npos ? value.size() : close);
    const std::string first =
        quoted ? value.substr(1, close - 1) : value.substr(0, space);
    const std::string rest =
        space == std::string::npos ? "" : value.substr(space + 1);
    if (key == "note") {
      c.note = value;
    } else if (key == "args") {
      c.args = split_words(value);
    } else if (key == "platform") {
      c.platform = value;
    } else if (key == "fsize") {
      c.file_size_limit = std::stoul(value);
    } else if (key == "status") {
      c.status = std::stoi(value);
    } else if (key == "dump" || key == "fifo") {
      if (!fs::exists(golden_root / rest)) {
        error = "no dump script " + rest;
        return std::nullopt;
      }
      // The script is compiled while loading, so a script fault is reported as a fault of the case
      // before any process starts.
      const auto dump =
          dump_builder::compile_script(read_file(golden_root / rest), error);
      if (!dump) {
        error = rest + ": " + error;
        return std::nullopt;
      }
      (key == "dump" ? c.setup_files : c.setup_fifos)[first] =
          std::string(dump->begin(), dump->end());
    } else if (key == "game") {
      if (!fs::exists(golden_root / rest)) {
        error = "no game script " + rest;
        return std::nullopt;
      }
      const auto files = dump_builder::compile_game_script(
          read_file(golden_root / rest), error);
      if (!files) {
        error = rest + ": " + error;
        return std::nullopt;
      }
      c.setup_dirs.push_back(first);
      for (const auto& [name, bytes] : *files) {
        // Normalizing makes the key match what collect_files reports after the run: folder "."
        // with file A gives A, not ./A.
        c.setup_files
            [(fs::path(first) / name).lexically_normal().generic_string()] =
            std::string(bytes.begin(), bytes.end());
      }
    } else if (key == "file") {
      c.setup_files[first] = rest + "\n";
    } else if (key == "dir") {
      // Takes the whole value, so a folder name with spaces needs no quotes here.
      c.setup_dirs.push_back(value);
    } else {
      error = "unknown line: " + line;
      return std::nullopt;
    }
  }
  if (c.note.empty()) {
    error = "case.txt has no note";
    return std::nullopt;
  }
  c.stdout_text = read_file(folder / "stdout");
  if (fs::exists(folder / "stderr"))
    c.stderr_text = read_file(folder / "stderr");
  // The check is needed because iterating over a folder that does not exist throws.
  if (fs::exists(folder / "expect"))
    collect_files(folder / "expect", c.expected_files);
  return c;
}

run_result run_case(const golden_case& c, const program_command& command,
                    const fs::path& work) {
  fs::create_directories(work);
  for (const auto& dir : c.setup_dirs) fs::create_directories(work / dir);
  // Each stream is a temporary that closes at the end of its statement, so the bytes are on file
  // before the program is forked.
  for (const auto& [path, bytes] : c.setup_files) {
    fs::create_directories((work / path).parent_path());
    std::ofstream(work / path, std::ios::binary) << bytes;
  }
  for (const auto& [path, bytes] : c.setup_fifos) {
    fs::create_directories((work / path).parent_path());
    mkfifo((work / path).c_str(), 0644);
  }
  // The captured output goes beside the working folder, for example work.out next to work, so that
  // collect_files does not count it among the program's files.
  const fs::path captured =
      work.parent_path() / (work.filename().string() + ".out");
  fs::create_directories(captured);
  const std::string out_path = (captured / "stdout").string();
  const std::string err_path = (captured / "stderr").string();

  std::vector<std::string> args = command.words;
  args.insert(args.end(), c.args.begin(), c.args.end());
  // argv points into the strings of args, so args must not change from here until execvp. The
  // closing null pointer is how execvp finds the end.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  run_result result;
  const pid_t child = fork();
  // The child leaves only through execvp or _exit, so it never returns into the test runner or
  // flushes output buffers copied from the parent. The output files are opened before chdir, while
  // a relative path still means the same as in the parent.
  if (child == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || chdir(work.c_str()) != 0 || dup2(out, 1) < 0 ||
        dup2(err, 2) < 0) {
      _exit(127);
    }
    // Both the ignored signal and the limit survive execvp. The limit also covers the captured
    // stdout and stderr, as they are regular files.
    if (c.file_size_limit != 0) {
      // Writes past the limit then fail with EFBIG instead of killing the
      // process: a full disk without root.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit = {c.file_size_limit, c.file_size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    execvp(command.file.c_str(), argv.data());
    _exit(127);
  }
  // Each FIFO is fed in small writes, as a pipe hands a program its input.
  std::vector<pid_t> feeders;
  for (const auto& [path, bytes] : c.setup_fifos) {
    const pid_t feeder = fork();
    if (feeder == 0) {
      signal(SIGPIPE, SIG_IGN);
      // Blocks until the program opens the FIFO for reading, which is why each feeder is a process
      // of its own.
      const int fifo = open((work / path).c_str(), O_WRONLY);
      if (fifo < 0) _exit(1);
      for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t written =
            write(fifo, bytes.data() + at,
                  std::min<std::size_t>(1000, bytes.size() - at));
        // With SIGPIPE ignored, a reader that has closed the FIFO makes write return -1, which
        // ends the loop. A short write only advances by what was taken; 2500 bytes go out as 1000,
        // 1000 and 500 when each write is complete.
        if (written <= 0) break;
        at += static_cast<std::size_t>(written);
      }
      close(fifo);
      _exit(0);
    }
    feeders.push_back(feeder);
  }
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  // A program that never opened a FIFO leaves its feeder waiting.
  for (const pid_t feeder : feeders) {
    // A feeder that has already finished stays a zombie until the waitpid below, so its process id
    // cannot have passed to another process.
    kill(feeder, SIGKILL);
    waitpid(feeder, nullptr, 0);
  }
  // A program ended by a signal is reported as shells do it: signal 11 gives 139.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status)
                                         : 128 + WTERMSIG(wait_status);
  result.stdout_text = read_file(out_path);
  result.stderr_text = read_file(err_path);
  collect_files(work, result.files);
  return result;
}

}  // namespace velqora::golden
