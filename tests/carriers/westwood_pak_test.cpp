/*
 * Checks that an archive's index is read into names, offsets and sizes, and that an archive can be
 * told from other data by its head. Each index case is read once and compared either with a
 * listing of its members or with the reason for its refusal. The index stores no sizes, so a
 * member's size is the distance to the next offset, or to the end of the file where no usable one
 * follows.
 */
#include "carriers/westwood_pak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "compiled_script.h"

namespace velqora {
namespace {

using testing::compiled;

// The members as "NAME@OFFSET+SIZE", one after the other.
std::string listed(const pak_index& index) {
  std::string out;
  for (const pak_member& m : index.members) {
    if (!out.empty()) out += ' ';
    out +=
        m.name + '@' + std::to_string(m.offset) + '+' + std::to_string(m.size);
  }
  return out;
}

// An archive written out byte by byte, apart from the dump builder's pak
// section, and its members or its refusal.
struct index_case {
  const char* what;
  const char* file;
  const char* members;
  bool big_endian = false;
  const char* refusal = "";
};

// In the first case 14 00 00 00 is 20, where the index stops and A.XMI starts. The next offset,
// hex 16, is 22, so A.XMI holds 2 bytes, and B runs from 22 to the file's end at 25. Read
// little-endian, the 00 00 00 14 of the big-endian case would be 335544320, far past its end.
const index_case index_cases[] = {
    {"four zero bytes right before the first member end the index",
     "raw 14 00 00 00 \"A.XMI\" 00 16 00 00 00 \"B\" 00 00*4 \"aa\" \"bbb\"",
     "A.XMI@20+2 B@22+3"},
    {"an offset equal to the file's size ends it, whatever follows",
     "raw 16 00 00 00 \"A.XMI\" 00 18 00 00 00 \"B\" 00 1B 00 00 00 FF FF\n"
     "raw \"aa\" \"bbb\"",
     "A.XMI@22+2 B@24+3"},
    {"an empty name ends it, and its offset ends the member before",
     "raw 15 00 00 00 \"A.XMI\" 00 17 00 00 00 \"B\" 00 19 00 00 00 00\n"
     "raw \"aa\" \"bb\" \"x\"",
     "A.XMI@21+2 B@23+2"},
    {"reaching the first member ends it; a member may hold no bytes",
     "raw 16 00 00 00 \"A.XMI\" 00 18 00 00 00 \"E\" 00 18 00 00 00 \"B\" 00\n"
     "raw \"aa\" \"bbb\"",
     "A.XMI@22+2 E@24+0 B@24+3"},
    {"a first offset past the file read little-endian makes it big-endian",
     "raw 00 00 00 14 \"A.XMI\" 00 00 00 00 16 \"B\" 00 00*4 \"aa\" \"bbb\"",
     "A.XMI@20+2 B@22+3", true},
    {"ScummVM's LINKLIST is left out",
     "raw 1B 00 00 00 \"A.XMI\" 00 1D 00 00 00 \"LINKLIST\" 00 00*4\n"
     "raw \"aa\" \"SCVM\" 00*4",
     "A.XMI@27+2"},
    {"an offset past the end of the file",
     "raw 10 00 00 00 \"A.XMI\" 00 40 00 00 00 \"B\" 00 \"aa\" \"bbb\"", "",
     false, "an offset points past the end of the file"},
    {"a name without its NUL", "raw 0A 00 00 00 \"A.XMI.XMI\"", "", false,
     "a name runs into the first member"},
    {"members out of order",
     "raw 1A 00 00 00 \"A.XMI\" 00 1E 00 00 00 \"B\" 00 1C 00 00 00 \"C\" 00\n"
     "raw 00*4 \"aaaa\" \"bbbb\"",
     "", false, "an offset is smaller than the one before it"},
    {"an index longer than a real one", "raw 00 10 01 00 41*70000", "", false,
     "the index does not end within its first 65536 bytes"},
    {"an index naming no member", "raw 05 00 00 00 00", "", false,
     "the index names no member"},
};

TEST(WestwoodPak, ReadsTheIndex) {
  for (const index_case& c : index_cases) {
    SCOPED_TRACE(c.what);
    const auto file = compiled(c.file);
    const auto reading = read_pak_index(file, file.size());
    // A refusal that was not expected fails here too, as the case's reason is then empty. There is
    // no index to compare, so the loop moves on.
    if (const auto* refusal = std::get_if<carrier_refusal>(&reading)) {
      EXPECT_EQ(refusal->reason, c.refusal);
      continue;
    }
    // The reverse check: an archive that was read although its case names a refusal fails here.
    EXPECT_EQ(std::string(c.refusal), "");
    const auto& index = std::get<pak_index>(reading);
    EXPECT_EQ(listed(index), c.members);
    EXPECT_EQ(index.big_endian, c.big_endian);
  }
}

TEST(WestwoodPak, TellsAnArchiveByItsFirstBytes) {
  const std::pair<const char*, bool> cases[] = {
      {"raw 14 00 00 00 \"A.XMI\" 00 16 00 00 00 \"B\" 00 00*4 \"aa\" \"bbb\"",
       true},
      {"raw 00 00 00 14 \"A.XMI\" 00 00 00 00 16 \"B\" 00 00*4 \"aa\" \"bbb\"",
       true},
      {"xmi bare\nsong\nsysex-dt1 0 20 00 00 \"A\"", false},
      {"dt1 20 00 00 \"Hello\"", false},
      {"raw \"Hello, world\\n\"", false},
  };
  for (const auto& [script, pak] : cases) {
    const auto file = compiled(script);
    // The head is cut to the file's size where that is smaller, since first() must not be asked
    // for more bytes than the span holds. The full size is passed separately.
    const auto head =
        byte_span(file).first(std::min(file.size(), pak_head_size));
    EXPECT_EQ(looks_like_pak(head, file.size()), pak) << script;
  }
}

}  // namespace
}  // namespace velqora
