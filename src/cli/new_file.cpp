#include "cli/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "cli/file_names.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace velqora {

// fopen's "x" mode is C11 and missing from the older Windows C runtime, so
// the exclusive creation is asked of the system directly.
file_handle create_new_file(const std::string& path) {
#ifdef _WIN32
  const int fd =
      _wopen(wide_text(path).c_str(),
             _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  file_handle file(_fdopen(fd, "wb"));
  if (!file) _close(fd);
#else
  const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0666);
  if (fd < 0) return nullptr;
  file_handle file(fdopen(fd, "wb"));
  if (!file) close(fd);
#endif
  return file;
}

}  // namespace velqora
