#ifndef VELQORA_TESTS_SUPPORT_MIDNAM_PARSE_H_
#define VELQORA_TESTS_SUPPORT_MIDNAM_PARSE_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velqora::testing {

// What a MIDNAM reader takes from a document, read with libxml2: nothing
// when the text is not well-formed XML (or not UTF-8).
struct midnam_reading {
  std::string author;
  std::string manufacturer;
  std::string model;
  // Program (ProgramChange) to name, in document order.
  std::vector<std::pair<int, std::string>> patches;
  // Note number to name.
  std::map<int, std::string> notes;
  // Channel 1 to 16 to the name set assigned.
  std::map<int, std::string> assignments;
};

std::optional<midnam_reading> parse_midnam(std::string_view document);

}  // namespace velqora::testing

#endif  // VELQORA_TESTS_SUPPORT_MIDNAM_PARSE_H_
