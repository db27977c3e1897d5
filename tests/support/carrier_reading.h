#ifndef VELQORA_TESTS_SUPPORT_CARRIER_READING_H_
#define VELQORA_TESTS_SUPPORT_CARRIER_READING_H_

#include <gtest/gtest.h>

#include <utility>
#include <variant>

#include "carriers/carried_messages.h"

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

}  // namespace velqora::testing

#endif  // VELQORA_TESTS_SUPPORT_CARRIER_READING_H_
