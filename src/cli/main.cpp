#include "cli/run_conversion.h"

#ifdef _WIN32
#include <string>
#include <vector>

#include "cli/file_names.h"

// The wide-character command line: names outside the ANSI code page arrive
// whole.
int wmain(int argc, wchar_t** argv) {
  const std::vector<std::string> words = velqora::utf8_arguments(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& word : words) pointers.push_back(word.c_str());
  pointers.push_back(nullptr);
  return velqora::run_conversion(argc, pointers.data());
}
#else
int main(int argc, char** argv) { return velqora::run_conversion(argc, argv); }
#endif
