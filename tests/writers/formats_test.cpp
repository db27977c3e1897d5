/*
 * Checks the table of output formats and the lookups over it. format_of picks a row from a path's
 * extension, format_named from an exact name, and both must return the table's own rows, which the
 * tests confirm by address. The second test walks the whole table, so a new row is checked without
 * being listed here, apart from the joined names at the end.
 */
#include "writers/formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace velqora {
namespace {

// Only the last extension counts, and it must match in full: bank.midnam.ins and bank.midnams both
// give ins. That is also the answer for a missing or unknown extension, so no path here is
// refused.
TEST(FormatOf, FollowsTheFileNamesExtensionInAnyCase) {
  const std::pair<std::string, std::string> cases[] = {
      {"bank", "ins"},
      {"bank.ins", "ins"},
      {"bank.INS", "ins"},
      {"bank.txt", "ins"},
      {"bank.xml", "ins"},
      {"bank.midnam", "midnam"},
      {"Bank.MidNam", "midnam"},
      {"out/bank.reabank", "reabank"},
      {"bank.REABANK", "reabank"},
      {"bank.midnam.ins", "ins"},
      {"bank.midnams", "ins"},
      {".midnam", "midnam"},
      {"bank.drm", "cubase-drums"},
      {"bank.PitchList", "pitchlist"},
      {"bank.idf", "muse"},
      {"bank.RGD", "rosegarden"},
      {"bank.json", "json"},
      {"bank.json.txt", "ins"},
      {"setup.syx", "syx"},
      {"setup.SYX", "syx"},
      {"setup.mid", "mid"},
      {"setup.MIDI", "mid"},
      {"setup.mid.txt", "ins"},
      {"setup.midx", "ins"},
      {"setup.mi", "ins"},
      // A "." in a folder's name is no extension of the file.
      {"x.midnam/bank", "ins"},
      {"x.reabank\\bank", "ins"},
      {"x.json/bank.txt", "ins"},
  };
  for (const auto& [path, format] : cases) {
    EXPECT_EQ(format_of(path).name, format) << path;
  }
}

TEST(NamesFormats, EveryRowIsCompleteAndNamesAreUnique) {
  std::set<std::string_view> names;
  // Shared by all rows, so an extension claimed by two formats fails at its second insertion.
  std::set<std::string> chosen_by;
  for (const names_format& format : names_formats()) {
    EXPECT_TRUE(names.insert(format.name).second) << format.name;
    EXPECT_EQ(format_named(format.name), &format);
    EXPECT_TRUE(format.extension.starts_with(".")) << format.name;
    EXPECT_FALSE(format.description.empty()) << format.name;
    EXPECT_FALSE(format.readers.empty()) << format.name;
    EXPECT_NE(format.write, nullptr) << format.name;
    std::string_view extensions = format.chosen_by;
    while (!extensions.empty()) {
      const std::string extension(extensions.substr(0, extensions.find(' ')));
      EXPECT_TRUE(extension.starts_with(".")) << format.name;
      EXPECT_TRUE(chosen_by.insert(extension).second) << extension;
      EXPECT_EQ(&format_of("bank" + extension), &format) << extension;
      // The one extra character is the separating space, and the last item has none. With ".mid
      // .midi" the first step removes 5 characters; the second would remove 6 of 5, which std::min
      // limits so that the loop ends.
      extensions.remove_prefix(
          std::min(extensions.size(), extension.size() + 1));
    }
  }
  // Names are matched with case, unlike extensions.
  EXPECT_EQ(format_named("INS"), nullptr);
  EXPECT_EQ(format_named(""), nullptr);
  EXPECT_EQ(format_names(),
            "ins, midnam, reabank, cubase, cubase-drums, pitchlist, "
            "reaper-notes, domino, muse, rosegarden, json");
}

}  // namespace
}  // namespace velqora
