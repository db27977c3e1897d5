// The floor of any design that holds the whole dump in memory: read the file
// into one buffer, make one memchr pass for F0, write two small files.
// min_loader DUMP OUT [--mmap]: with --mmap the file is mapped instead of
// read, to measure what a memory-mapped load would change.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const bool map = argc > 3 && std::strcmp(argv[3], "--mmap") == 0;
  const int fd = open(argv[1], O_RDONLY);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) return 1;
  const auto size = static_cast<std::size_t>(info.st_size);

  std::unique_ptr<unsigned char[]> buffer;
  const unsigned char* data = nullptr;
  if (map) {
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) return 1;
    data = static_cast<const unsigned char*>(mapped);
  } else {
    buffer = std::make_unique_for_overwrite<unsigned char[]>(size + 1);
    std::size_t have = 0;
    while (have < size) {
      const ssize_t got = read(fd, buffer.get() + have, size - have);
      if (got <= 0) return 1;
      have += static_cast<std::size_t>(got);
    }
    data = buffer.get();
  }
  std::size_t found = 0;
  for (const unsigned char* p = data; p < data + size;) {
    const void* hit =
        std::memchr(p, 0xF0, static_cast<std::size_t>(data + size - p));
    if (hit == nullptr) break;
    ++found;
    p = static_cast<const unsigned char*>(hit) + 1;
  }
  const std::string text = "F0 bytes: " + std::to_string(found) + "\r\n";
  for (const char* name : {static_cast<const char*>("log.txt"),
                           static_cast<const char*>(argv[2])}) {
    std::FILE* out = std::fopen(name, "wbx");
    if (out == nullptr) return 1;
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
  }
  return 0;
}
