#ifndef VELQORA_WRITERS_SONG_ZIP_H_
#define VELQORA_WRITERS_SONG_ZIP_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velqora {

// A .zip archive of files stored as they are (method 0, no compression), as
// every unzip, file manager and zip library reads it: the songs' .mid files
// of an input in one download. Each file is a local header, its name and
// its bytes, in the order added; then the central directory and its end
// record. No extra fields, no comments, no data descriptors; every file is
// dated 1980-01-01 00:00, the format's first day, so that the same files
// give the same archive on every run and platform. A name with a byte of
// 0x80 or more is marked as UTF-8 (general purpose flag bit 11).
//
// Without ZIP64 an archive holds at most 65,535 files and 4 GiB: a file
// that would pass either is refused, and the archive stays as it was.
class song_zip {
 public:
  // Adds a file named `name` (its path in the archive, "/" between
  // folders) holding `bytes`; false when the archive cannot hold it.
  bool add(std::string_view name, std::string_view bytes);

  std::size_t size() const { return entries_.size(); }

  // The whole archive. The archive can take more files after it.
  std::string finish() const;

 private:
  struct entry {
    std::string name;
    std::uint32_t crc = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
  };

  std::string files_;
  std::vector<entry> entries_;
  std::uint64_t directory_size_ = 0;
};

}  // namespace velqora

#endif  // VELQORA_WRITERS_SONG_ZIP_H_
