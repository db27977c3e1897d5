#ifndef VELQORA_CLI_FILE_NAMES_H_
#define VELQORA_CLI_FILE_NAMES_H_

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velqora {

// File names as the program holds them: the bytes of the command line on
// POSIX systems; on Windows UTF-8, made from the wide-character command line,
// so that any name can be opened, whatever the ANSI code page holds.

// The name as the file system takes it.
std::filesystem::path native_path(std::string_view name);

// A path the file system gives, as the program holds names.
std::string path_text(const std::filesystem::path& path);

// fopen, _wfopen on Windows.
std::FILE* open_file(std::string_view name, const char* mode);

// Removes the file; false when it could not be removed.
bool remove_file(std::string_view name);

// The name as the log and the names file write it: on Windows in the ANSI
// code page, which is what Windows sequencers read, each character that the
// code page lacks made "?"; elsewhere the name unchanged.
std::string logged_name(std::string_view name);

#ifdef _WIN32
// The wide-character arguments of wmain as UTF-8.
std::vector<std::string> utf8_arguments(int argc, const wchar_t* const* argv);
// UTF-8 text as UTF-16, for the system's wide-character calls.
std::wstring wide_text(std::string_view utf8);
#endif

}  // namespace velqora

#endif  // VELQORA_CLI_FILE_NAMES_H_
