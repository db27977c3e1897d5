#ifndef VELQORA_FUZZ_FILE_CHECKS_H_
#define VELQORA_FUZZ_FILE_CHECKS_H_

#include <cstddef>
#include <optional>
#include <string_view>

namespace velqora::fuzzing {

// What the fuzz targets check the files they write with. Built without the
// fuzzing's coverage and without the sanitizers (see CMakeLists.txt): these
// checks are no subject of the fuzzing and only read whole strings handed
// to them, and instrumented, the writers target's checks cost an input more
// than the writing they check.

// The line ends of a text, each kind counted on its own: "\r\n" pairs, and
// every '\n' and every '\r' whether paired or not.
struct line_ends {
  std::size_t crlf = 0;
  std::size_t lf = 0;
  std::size_t cr = 0;
};
line_ends count_line_ends(std::string_view text);

// How many times `what` stands in `text`.
std::size_t count_of(std::string_view text, char what);

// True when every byte of `text` is below 0x80.
bool all_ascii(std::string_view text);

// True when nlohmann's parser takes `text` as JSON. Only accepted, not
// built: the tree costs far more, and what it holds the unit tests read.
bool json_accepted(std::string_view text);

// The programs that a reader of names format `format` (not JSON) takes from
// `file`: how many program numbers, each counted once, it names. Nothing
// when the file does not parse as its format: XML that is not well-formed
// (or a Cubase drum map whose notes and names do not pair up), gzip that
// does not inflate, text lines of no known shape.
//
// The XML formats are read as their readers read them, by libxml2, but
// through its SAX interface: it builds no tree, which under the sanitizer
// costs some eight allocations for every element. Only the elements that
// name programs are looked at, found as the tests' reading of each format
// finds them. The text formats are read by the tests' reading itself.
std::optional<std::size_t> names_file_programs(std::string_view format,
                                               std::string_view file);

}  // namespace velqora::fuzzing

#endif  // VELQORA_FUZZ_FILE_CHECKS_H_
