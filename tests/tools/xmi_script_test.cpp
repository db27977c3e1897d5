#include <gtest/gtest.h>

#include <string>

#include "compiled_script.h"
#include "dump_builder.h"

namespace velqora::dump_builder {
namespace {

using testing::compiled;

// The layout is written out byte by byte here, apart from the reader, so
// that a misreading of the format shared by the builder and the reader
// cannot pass unseen.
TEST(XmiScript, BuildsTheChunksAndEventsAsMilesWritesThem) {
  EXPECT_EQ(
      compiled("xmi xdir\nsong\ntimb 01\nnote 300 2 90 3C 40\n"
               "miles-dt1 0 2 01 02 03 04 05\n"),
      compiled(
          "raw \"FORM\" 00 00 00 0E \"XDIR\" \"INFO\" 00 00 00 02 01 00\n"
          "raw \"CAT \" 00 00 00 38 \"XMID\" \"FORM\" 00 00 00 2C \"XMID\"\n"
          "raw \"TIMB\" 00 00 00 01 01 00 \"EVNT\" 00 00 00 16\n"
          "raw 7F 7F 2E 90 3C 40 02\n"
          "raw B0 25 01 B0 26 02 B0 27 03 B0 28 04 B0 29 05\n"));
}

TEST(XmiScript, RefusesWhatTheFormatCannotHold) {
  const std::pair<const char*, const char*> cases[] = {
      {"xmi bare\nsong\nsong", "line 3: a bare xmi holds one song"},
      {"xmi bare", "line 1: a bare xmi needs its song"},
      {"xmi xdir\nsong\nmiles-dt1 0 4 20 00 00 01",
       "line 3: miles-dt1 needs a QUEUE of 1, 2 or 3"},
  };
  for (const auto& [script, fault] : cases) {
    std::string error;
    EXPECT_FALSE(compile_script(script, error)) << script;
    EXPECT_EQ(error, fault);
  }
}

}  // namespace
}  // namespace velqora::dump_builder
