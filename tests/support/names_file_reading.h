#ifndef VELQORA_TESTS_SUPPORT_NAMES_FILE_READING_H_
#define VELQORA_TESTS_SUPPORT_NAMES_FILE_READING_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velqora::testing {

// The names a reader of a format takes from a file, read with real parsers:
// libxml2 for the XML formats (the declared encoding honoured), nlohmann's
// JSON parser, zlib for the gzip of a Rosegarden device.
struct names_file_reading {
  // Program 0 to 127 to its name; empty for the formats of drum keys alone.
  std::map<int, std::string> programs;
  // MIDI note to the name of the rhythm key; empty for program lists.
  std::map<int, std::string> keys;
};

// Nothing when the file does not parse as its format: XML that is not
// well-formed, JSON that is not valid, gzip that does not inflate, or a text
// line of no known shape.
std::optional<names_file_reading> read_names_file(std::string_view format,
                                                  std::string_view file);

// `gzip` inflated by zlib; nothing when it is no valid gzip file.
std::optional<std::string> gunzip(std::string_view gzip);

}  // namespace velqora::testing

#endif  // VELQORA_TESTS_SUPPORT_NAMES_FILE_READING_H_
