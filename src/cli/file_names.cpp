/*
 * Converts file names between the form the program holds and the form the system takes, and opens
 * and removes files by them. On Windows each call goes from UTF-8 through wide_text() to a
 * wide-character function, and names coming back pass through narrow_text(). Elsewhere the bytes
 * are handed on as they are.
 */
#include "cli/file_names.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace velqora {

#ifdef _WIN32

// The first call, given no buffer, only measures; the second fills a string of that length. The
// two UTF-8 bytes of "é" give length 1. Empty text returns early because the system call refuses a
// size of 0.
std::wstring wide_text(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

namespace {

// Measures and then fills, as wide_text() does. The size is passed explicitly, so no terminator is
// counted in the result.
std::string narrow_text(std::wstring_view wide, UINT code_page) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  // The default character is refused for UTF-8, where every character has
  // bytes anyway.
  const char* fallback = code_page == CP_UTF8 ? nullptr : "?";
  const int length = WideCharToMultiByte(code_page, 0, wide.data(), size,
                                         nullptr, 0, fallback, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(code_page, 0, wide.data(), size, narrow.data(), length,
                      fallback, nullptr);
  return narrow;
}

}  // namespace

std::vector<std::string> utf8_arguments(int argc, const wchar_t* const* argv) {
  std::vector<std::string> words;
  for (int i = 0; i < argc; ++i) {
    // A null entry becomes an empty word, so the others keep their index.
    words.push_back(argv[i] != nullptr ? narrow_text(argv[i], CP_UTF8) : "");
  }
  return words;
}

std::filesystem::path native_path(std::string_view name) {
  return std::filesystem::path(wide_text(name));
}

std::string path_text(const std::filesystem::path& path) {
  return narrow_text(path.wstring(), CP_UTF8);
}

std::FILE* open_file(std::string_view name, const char* mode) {
  // Both texts are views that need not end in a null; the converted strings do.
  return _wfopen(wide_text(name).c_str(), wide_text(mode).c_str());
}

bool remove_file(std::string_view name) {
  return _wremove(wide_text(name).c_str()) == 0;
}

// Goes by way of UTF-16, as Windows has no direct conversion. Characters can be lost here, so the
// result is for writing down, not for opening a file.
std::string logged_name(std::string_view name) {
  return narrow_text(wide_text(name), CP_ACP);
}

#else

std::filesystem::path native_path(std::string_view name) {
  return std::filesystem::path(std::string(name));
}

std::string path_text(const std::filesystem::path& path) {
  return path.string();
}

std::FILE* open_file(std::string_view name, const char* mode) {
  // The copy supplies the terminating null that a view may lack.
  return std::fopen(std::string(name).c_str(), mode);
}

bool remove_file(std::string_view name) {
  return std::remove(std::string(name).c_str()) == 0;
}

std::string logged_name(std::string_view name) { return std::string(name); }

#endif

}  // namespace velqora
