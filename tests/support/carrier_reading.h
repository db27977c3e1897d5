#ifndef VELQORA_TESTS_SUPPORT_CARRIER_READING_H_
#define VELQORA_TESTS_SUPPORT_CARRIER_READING_H_

#include <gtest/gtest.h>

#include <span>
#include <utility>
#include <variant>

#include "carriers/carried_messages.h"
#include "compiled_script.h"

namespace velqora::testing {

// What a container reader made of a file the test expects it to read: its
// result, or an empty one with the refusal noted as a failure.
template <typename Result, typename Reading>
Result read_or_fail(Reading reading) {
  if (const auto* refusal = std::get_if<carrier_refusal>(&reading)) {
    ADD_FAILURE() << "refused: " << refusal->reason;
    return {};
  }
  return std::get<Result>(std::move(reading));
}

// A file's script, the script of the .syx bytes it carries, and the fault of
// its first damage ("" for none), for a table of a reader's cases.
struct reading_case {
  const char* what;
  const char* file;
  const char* stream;
  const char* fault;
};

// Reads each case's file with `read` (the file's bytes to their
// carried_messages) and checks the stream and the first damage.
template <typename Read>
void expect_readings(std::span<const reading_case> cases, Read read) {
  for (const reading_case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = compiled(c.file);
    const carried_messages carried = read(file);
    EXPECT_EQ(carried.bytes(file), compiled(c.stream));
    EXPECT_EQ(carried.damage ? carried.damage->fault : "", c.fault);
  }
}

}  // namespace velqora::testing

#endif  // VELQORA_TESTS_SUPPORT_CARRIER_READING_H_
