#ifndef VELQORA_TESTS_SUPPORT_COMPILED_SCRIPT_H_
#define VELQORA_TESTS_SUPPORT_COMPILED_SCRIPT_H_

#include <gtest/gtest.h>

#include <string>

#include "dump_builder.h"

namespace velqora::testing {

// The bytes of a dump-builder script; a script that does not compile fails
// the test and gives no bytes.
inline dump_builder::bytes compiled(const std::string& script) {
  std::string error;
  const auto out = dump_builder::compile_script(script, error);
  EXPECT_TRUE(out) << error;
  return out.value_or(dump_builder::bytes{});
}

}  // namespace velqora::testing

#endif  // VELQORA_TESTS_SUPPORT_COMPILED_SCRIPT_H_
