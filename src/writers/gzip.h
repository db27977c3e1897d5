#ifndef VELQORA_WRITERS_GZIP_H_
#define VELQORA_WRITERS_GZIP_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace velqora {

// `bytes` as a gzip file (RFC 1952) whose deflate stream holds them in stored
// blocks, uncompressed: every gunzip and zlib reads it, and a names file of a
// few kilobytes gains nothing worth a compressor. No file name and a time of
// 0, so that the same bytes give the same file on every platform.
std::string gzip_stored(std::string_view bytes);

// The CRC-32 of `bytes` that gzip and zip files carry (ISO 3309: the
// reflected polynomial 0xEDB88320, starting and ending inverted).
std::uint32_t crc32_of(std::string_view bytes);

}  // namespace velqora

#endif  // VELQORA_WRITERS_GZIP_H_
