#include "bank/classic_note.h"

#include <gtest/gtest.h>

#include <string>

#include "dump/preset_timbres.h"

namespace velqora {
namespace {

// A bank whose classic reading names `differing` programs, from 0 on,
// otherwise than the device plays them.
bank differing_in(std::size_t differing) {
  bank names;
  names.patches = initial_patch_list(preset_timbres());
  names.classic_patches = names.patches;
  for (std::size_t k = 0; k < differing; ++k) {
    (*names.classic_patches)[k].name = timbre_name::from_text("Classic");
  }
  return names;
}

TEST(ClassicReadingNote, CountsAndListsTheProgramsNamedOtherwise) {
  struct note_case {
    const char* why;
    std::size_t differing;
    std::string note;
  };
  const note_case cases[] = {
      {"every name agrees", 0, ""},
      {"one program", 1,
       "note: 1 program is named by the classic reading, not as the device "
       "plays it (0); --device-names writes the .INS with the device's "
       "names\n"},
      {"as many as are listed", 10,
       "note: 10 programs are named by the classic reading, not as the "
       "device plays them (0, 1, 2, 3, 4, 5, 6, 7, 8, 9); --device-names "
       "writes "
       "the "
       ".INS with the device's names\n"},
      {"more than are listed: the count stays exact", 128,
       "note: 128 programs are named by the classic reading, not as the "
       "device plays them (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, ...); --device-names "
       "writes "
       "the .INS with the device's names\n"},
  };
  for (const note_case& c : cases) {
    EXPECT_EQ(classic_reading_note(differing_in(c.differing)), c.note) << c.why;
  }
}

TEST(ClassicReadingNote, ComparesTheNamesNotWhereTheyCameFrom) {
  bank names = differing_in(0);
  // The same text from another timbre is the same name in the file.
  (*names.classic_patches)[5].source = {name_source::kind::group_b, 5};
  EXPECT_EQ(classic_reading_note(names), "");
  // A bank without a classic reading (any carrier but a raw dump) has none.
  names.classic_patches.reset();
  names.patches[3].name = timbre_name::from_text("Other");
  EXPECT_EQ(classic_reading_note(names), "");
}

}  // namespace
}  // namespace velqora
