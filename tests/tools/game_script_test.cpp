/*
 * Compiles short game scripts into a set of named files held in memory, then checks the bytes with
 * small readers written here apart from the builder. For a patch, the path runs from the map entry
 * to an offset in a volume, from the header there to the packed data, and through sci_unpack back
 * to the bytes that the same content gives when compiled alone. Other tests look at fixed offsets
 * in loose files, drivers and sound resources, compare refusal messages word for word, and compile
 * the game scripts kept in the golden folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>

#include "carriers/sci/unpack.h"
#include "dump_builder.h"
#include "read_file.h"

namespace velqora::dump_builder {
namespace {

// Patch 1's content in every case: parts of each kind, small enough to read
// in a failure.
constexpr std::string_view content =
    "after-text \"After\"\n"
    "before-text \"Before\"\n"
    "patches 1-48 patch:2:0:24 patch:1:10:24*47\n"
    "timbres timbre:Castle timbre:Dragon\n"
    "patches 49-96 patch:0:5:24*48\n"
    "rhythm 7F*256\n"
    "partial-reserve 03 0A 06 04 03 00 00 00 06\n";

// Compiles the shared content without a game around it, which gives the bytes a volume must yield
// after unpacking. A failed compile is recorded but does not stop the caller, which then compares
// against empty bytes.
bytes patch_resource() {
  std::string error;
  const auto out =
      compile_script("sierra no-header\n" + std::string(content), error);
  EXPECT_TRUE(out) << error;
  return out.value_or(bytes{});
}

// Little-endian: the bytes 01 48 read as 0x4801. Since at() checks its index, a file that is too
// short throws and fails the test instead of being read past its end.
std::uint32_t u16(const bytes& b, std::size_t at) {
  return b.at(at) | b.at(at + 1) << 8;
}

// The low half comes first. u16 returns an unsigned 32-bit value, so shifting the high half by 16
// loses no bits.
std::uint32_t u32(const bytes& b, std::size_t at) {
  return u16(b, at) | u16(b, at + 2) << 16;
}

// What a map says of patch 1.
struct map_entry {
  unsigned volume = 0;
  // In bytes from the start of the volume, already scaled where the map stores a smaller unit.
  std::uint32_t offset = 0;
  std::size_t index = 0;  // among the map's entries
};

// Patch 1's entry, read the way each generation's map is laid out.
std::optional<map_entry> find_patch(std::string_view generation,
                                    const bytes& map, unsigned map_number) {
  // Two families of map follow: a flat list whose entries carry their own type, and a directory by
  // type that points to lists of numbers. An entry that is not found gives nullopt.
  const bool kq5 = generation == "kq5-fmtowns";
  const bool sci0_family = generation.starts_with("sci0") ||
                           generation == "sci1-early" ||
                           generation == "sci1-middle" || kq5;
  if (sci0_family) {
    // The volume number sits in the top bits of the location, six of them with a shift of 26 and
    // four with 28. With 26, 0x0C000010 means volume 3, offset 0x10.
    const unsigned shift =
        generation.starts_with("sci0") || generation == "sci1-early" ? 26 : 28;
    // The seven-byte entry keeps the type in a byte of its own before the number; the six-byte one
    // packs both into 16 bits. The location is the last four bytes in either form.
    const std::size_t size = kq5 ? 7 : 6;
    for (std::size_t at = 0, i = 0; at + size <= map.size(); at += size, ++i) {
      // Rebuilds the packed form from the separate type byte, so one comparison serves both
      // layouts: 89 01 00 becomes 9 << 11 | 1, which is 0x4801.
      const std::uint32_t id =
          kq5 ? (map[at] & 0x7F) << 11 | u16(map, at + 1) : u16(map, at);
      const std::uint32_t location = u32(map, at + size - 4);
      // A location of all ones marks the end of the list and must be caught before it is taken for
      // an entry.
      if (location == 0xFFFFFFFF) break;
      if (id == (9 << 11 | 1)) {
        return map_entry{location >> shift, location & ((1u << shift) - 1), i};
      }
    }
    return std::nullopt;
  }
  const std::size_t size = generation == "sci11" ? 5 : 6;
  // Declared outside both loops, so it counts entries across the types and not within one list.
  std::size_t index = 0;
  // Each directory item is a type byte and the 16-bit start of its list. A list ends where the
  // next item's starts, hence the read at item + 4; for the last type that next item is the FF
  // terminator, which carries an offset too.
  for (std::size_t item = 0; map.at(item) != 0xFF; item += 3) {
    const std::uint32_t start = u16(map, item + 1);
    const std::uint32_t end = u16(map, item + 4);
    for (std::size_t at = start; at < end; at += size, ++index) {
      // The type is tested for each entry, not once per directory item, so that entries of other
      // types still advance the index.
      if ((map[item] & 0x7F) != 9 || u16(map, at) != 1) continue;
      if (generation == "sci11") {
        // The three-byte offset counts units of two bytes, so 10 00 00 stands for byte 32. No bits
        // are left for a volume, which is therefore 0.
        return map_entry{0, (u16(map, at + 2) | map[at + 4] << 16) * 2, index};
      }
      const std::uint32_t location = u32(map, at + 2);
      // All 32 bits are offset here; the volume follows from the number of the map file itself.
      if (generation == "sci21") return map_entry{map_number, location, index};
      return map_entry{location >> 28, location & 0x0FFFFFFF, index};
    }
  }
  return std::nullopt;
}

// One way to store patch 1: the script lines that ask for it, the files it must land in, and what
// its header must say. The last character of the volume name must be a digit, because the test
// takes the expected volume number from it.
struct stored_case {
  std::string_view generation;
  std::string_view directives;
  std::string_view map;
  std::string_view volume;
  std::uint16_t method_number;
  sci_compression method;
};

// The number and the method are listed separately because a number changes its meaning between
// generations: 1 is LZW in sci0 but Huffman in sci1-early, and 2 is Huffman in sci0 but lzw1 in
// sci1-early.
constexpr stored_case stored_cases[] = {
    {"sci0", "patch-method lzw", "RESOURCE.MAP", "RESOURCE.001", 1,
     sci_compression::lzw},
    {"sci0", "patch-method huffman", "RESOURCE.MAP", "RESOURCE.001", 2,
     sci_compression::huffman},
    {"sci01", "patch-method huffman\npatch-volume 3", "RESOURCE.MAP",
     "RESOURCE.003", 2, sci_compression::huffman},
    {"sci1-early", "patch-method huffman", "RESOURCE.MAP", "RESOURCE.000", 1,
     sci_compression::huffman},
    {"sci1-early", "patch-method lzw1", "RESOURCE.MAP", "RESOURCE.000", 2,
     sci_compression::lzw1},
    {"sci1-middle", "patch-method lzw1\npatch-volume 2", "RESOURCE.MAP",
     "RESOURCE.002", 2, sci_compression::lzw1},
    {"kq5-fmtowns", "patch-method huffman\npatch-volume 1", "RESOURCE.MAP",
     "RESOURCE.001", 1, sci_compression::huffman},
    {"sci1-late", "patch-method lzw1\npatch-volume 1", "RESOURCE.MAP",
     "RESOURCE.001", 2, sci_compression::lzw1},
    {"sci11", "patch-method dcl", "RESOURCE.MAP", "RESOURCE.000", 18,
     sci_compression::dcl_implode},
    {"sci11", "patch-method dcl ascii dict=4", "RESOURCE.MAP", "RESOURCE.000",
     18, sci_compression::dcl_implode},
    {"sci11", "patch-method lzw1", "RESOURCE.MAP", "RESOURCE.000", 2,
     sci_compression::lzw1},
    {"sci2", "patch-method stac", "RESOURCE.MAP", "RESOURCE.000", 32,
     sci_compression::stac_lzs},
    {"sci2", "patch-method stored\npatch-volume 1", "RESOURCE.MAP",
     "RESOURCE.001", 0, sci_compression::stored},
    {"sci21", "patch-method stac", "RESMAP.001", "RESSCI.001", 32,
     sci_compression::stac_lzs},
    {"sci21", "patch-method stac\npatch-volume 2", "RESMAP.002", "RESSCI.002",
     32, sci_compression::stac_lzs},
};

TEST(GameScript, PlacesPatchOneAsEachGenerationStoresIt) {
  const bytes expected = patch_resource();
  for (const stored_case& c : stored_cases) {
    // The two fillers come before patch 1, so its index and offset cannot be zero by default and a
    // reader that ignored the map would miss it.
    const std::string script = "game " + std::string(c.generation) + "\n" +
                               std::string(c.directives) + "\nfiller 2\n" +
                               std::string(content);
    SCOPED_TRACE(script);
    std::string error;
    const auto files = compile_game_script(script, error);
    // An ASSERT leaves the whole test, so the cases after a failing one do not run; the trace
    // above names the script concerned.
    ASSERT_TRUE(files) << error;
    ASSERT_TRUE(files->contains(std::string(c.map)));
    ASSERT_TRUE(files->contains(std::string(c.volume)));
    // Meaningful for RESMAP.001 and RESMAP.002, which give 1 and 2. RESOURCE.MAP ends in a letter
    // and gives 32, which find_patch does not use for those generations.
    const unsigned map_number = c.map.back() - '0';
    const auto entry =
        find_patch(c.generation, files->at(std::string(c.map)), map_number);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->volume, static_cast<unsigned>(c.volume.back() - '0'));
    EXPECT_GE(entry->index, 2u);  // after the fillers
    EXPECT_NE(entry->offset, 0u);
    const bytes& volume = files->at(std::string(c.volume));

    // The header at the offset: the resource's type and number, the sizes
    // and the method number, in the generation's form.
    const std::size_t at = entry->offset;
    std::size_t data_at = 0;
    std::uint32_t packed = 0;
    std::uint32_t unpacked = 0;
    std::uint32_t method = 0;
    if (c.generation.starts_with("sci0") || c.generation == "sci1-early" ||
        c.generation == "sci1-middle" || c.generation == "kq5-fmtowns") {
      EXPECT_EQ(u16(volume, at), 9u << 11 | 1);
      // This size field also counts the four bytes of unpacked size and method that follow it: a
      // field of 54 means 50 bytes of data.
      packed = u16(volume, at + 2) - 4;
      unpacked = u16(volume, at + 4);
      method = u16(volume, at + 6);
      data_at = at + 8;
    } else if (c.generation == "sci2" || c.generation == "sci21") {
      EXPECT_EQ(volume.at(at) & 0x7F, 9);
      EXPECT_EQ(u16(volume, at + 1), 1u);
      // Both sizes are 32 bits wide and the packed one counts the data alone. The header takes 1 +
      // 2 + 4 + 4 + 2 = 13 bytes.
      packed = u32(volume, at + 3);
      unpacked = u32(volume, at + 7);
      method = u16(volume, at + 11);
      data_at = at + 13;
    } else {
      // Type 9 with the top bit set.
      EXPECT_EQ(volume.at(at), 0x89);
      EXPECT_EQ(u16(volume, at + 1), 1u);
      const bool sci11 = c.generation == "sci11";
      // Of the two generations that reach this branch, sci1-late still counts the four bytes after
      // the field and sci11 counts the data alone.
      packed = u16(volume, at + 3) - (sci11 ? 0 : 4);
      unpacked = u16(volume, at + 5);
      method = u16(volume, at + 7);
      data_at = at + 9;
      if (sci11) {
        EXPECT_EQ(at % 2, 0u);
      }
    }
    EXPECT_EQ(method, c.method_number);
    EXPECT_EQ(unpacked, expected.size());
    // Must come before the span is made, since the span itself does not check that the packed size
    // fits the volume.
    ASSERT_LE(data_at + packed, volume.size());
    const auto data =
        byte_span(volume.data() + data_at, static_cast<std::size_t>(packed));
    // Unpacks by the method the table names, not by the number in the header, so the data is
    // tested independently of that number.
    const auto result = sci_unpack(c.method, data, unpacked);
    ASSERT_TRUE(std::holds_alternative<bytes>(result))
        << std::get<carrier_refusal>(result).reason;
    EXPECT_EQ(std::get<bytes>(result), expected);
  }
}

// The directives replace values in the map and the header without moving the resource. The map
// then points to volume 5, far past the 20 bytes kept, so the header is read at the start of
// RESOURCE.000, where patch 1 lies without fillers. The truncate line also shows that file names
// match in either case.
TEST(GameScript, WritesTheHostileFieldsAsGiven) {
  std::string error;
  const auto files = compile_game_script(
      "game sci1-late\nmethod-number 7\ndeclared-size 99\nmap-offset 123456\n"
      "map-volume 5\nsierra no-header\ntruncate resource.000 20\n",
      error);
  ASSERT_TRUE(files) << error;
  const auto entry = find_patch("sci1-late", files->at("RESOURCE.MAP"), 0);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->volume, 5u);
  EXPECT_EQ(entry->offset, 123456u);
  const bytes& volume = files->at("RESOURCE.000");
  ASSERT_EQ(volume.size(), 20u);
  EXPECT_EQ(u16(volume, 5), 99u);
  EXPECT_EQ(u16(volume, 7), 7u);
}

// The word "only" keeps patch 1 out of the volume, and the script's own Resource.Map takes the
// place of the generated map under the spelling it was given.
TEST(GameScript, WritesLoosePatchFiles) {
  std::string error;
  const auto files = compile_game_script(
      "game sci11\nnames lower\nexternal 1.pat extra=3 only\n"
      "external PATCH.001 type=09\nbytes Resource.Map 01 02\n" +
          std::string(content),
      error);
  ASSERT_TRUE(files) << error;
  const bytes resource = patch_resource();
  // After the type byte comes the count of extra bytes, 03, then the extras 01 02 03, then the
  // resource.
  EXPECT_EQ(files->at("1.pat"),
            concat({{0x89, 0x03, 0x01, 0x02, 0x03}, resource}));
  EXPECT_EQ(files->at("PATCH.001"), concat({{0x09, 0x00}, resource}));
  EXPECT_EQ(files->at("Resource.Map"), (bytes{0x01, 0x02}));
  EXPECT_FALSE(files->contains("resource.map"));
  // Patch 1 is in no volume: the only volume is empty.
  EXPECT_EQ(files->at("resource.000"), bytes{});
}

TEST(GameScript, WritesTheGmLayout) {
  std::string error;
  const auto files = compile_game_script(
      "game sci11\nlayout gm\ntables 05\nstream-dat 20 00 00 \"Hi\"\n"
      "stream C1 05 91 3C 40 3C 00\nstream-dt1 10 00 04 03\n",
      error);
  ASSERT_TRUE(files) << error;
  const bytes& volume = files->at("RESOURCE.000");
  // Without fillers the resource header is at offset 0. It takes nine bytes, with the packed size
  // at 3, and the data is stored as it is, so it can be sliced out directly.
  const bytes resource(volume.begin() + 9, volume.begin() + 9 + u16(volume, 3));
  // 1155 bytes of tables end with a 16-bit length at 1153. The stream after them is a 12-byte
  // message, 7 raw bytes and an 11-byte message, 30 in all.
  ASSERT_EQ(resource.size(), 1155u + 12 + 7 + 11);
  EXPECT_EQ(resource[0], 0x05);
  EXPECT_EQ(resource[1], 0x01);
  EXPECT_EQ(u16(resource, 1153), 30u);
  bytes dat = dt1_message({0x20, 0x00, 0x00}, bytes{'H', 'i'});
  // Byte 4 is the command. The checksum covers the address and data alone, so the rest of the
  // message stays valid after the change.
  dat[4] = 0x42;
  EXPECT_EQ(bytes(resource.begin() + 1155, resource.begin() + 1167), dat);
  EXPECT_EQ(bytes(resource.begin() + 1167, resource.begin() + 1174),
            (bytes{0xC1, 0x05, 0x91, 0x3C, 0x40, 0x3C, 0x00}));
  EXPECT_EQ(bytes(resource.end() - 11, resource.end()),
            dt1_message({0x10, 0x00, 0x04}, bytes{0x03}));
}

TEST(GameScript, WritesMt32Drivers) {
  std::string error;
  const auto wide = compile_game_script(
      "game sci0\nmt32drv 2771\nbefore-text \"Before\"\nafter-text \"After\"\n"
      "patches 1-48 patch:2:1:24*48\n",
      error);
  ASSERT_TRUE(wide) << error;
  const bytes& driver = wide->at("MT32.DRV");
  ASSERT_EQ(driver.size(), 2771u);
  // The two texts start 20 bytes apart, 0x29 and 0x3D.
  EXPECT_EQ(std::string(driver.begin() + 0x29, driver.begin() + 0x2F),
            "Before");
  EXPECT_EQ(std::string(driver.begin() + 0x3D, driver.begin() + 0x42), "After");
  EXPECT_EQ(bytes(driver.begin() + 2383, driver.begin() + 2391),
            patch_entry(2, 1));
  // No patch 1 and no views: an empty volume beside the map.
  EXPECT_EQ(wide->at("RESOURCE.001"), bytes{});

  const auto narrow = compile_game_script(
      "game sci0\nmt32drv 1773 gap\nprogram-map 07*48\ngoodbye-text \"Bye\"\n",
      error);
  ASSERT_TRUE(narrow) << error;
  const bytes& old = narrow->at("MT32.DRV");
  ASSERT_EQ(old.size(), 1773u);
  // The 48-byte program map runs from 0x29 to 0x59. The gap adds two zero bytes there, so what
  // follows is counted from 0x5B.
  EXPECT_EQ(old[0x29], 0x07);
  EXPECT_EQ(u16(old, 0x59), 0u);
  // The goodbye text is the third 20-byte field, so it starts at 40. The F0 at 62 and the F7 at 74
  // below are the two ends of a 13-byte message.
  EXPECT_EQ(std::string(old.begin() + 0x5B + 40, old.begin() + 0x5B + 43),
            "Bye");
  EXPECT_EQ(old[0x5B + 62], 0xF0);
  EXPECT_EQ(old[0x5B + 74], 0xF7);
}

TEST(GameScript, NamesTheLineOfAFault) {
  const std::pair<const char*, const char*> cases[] = {
      {"game sci3\n",
       "line 1: unknown generation sci3 (sci0, sci01, "
       "sci1-early, sci1-middle, kq5-fmtowns, sci1-late, "
       "sci11, sci2, sci21)"},
      {"game sci0\npatch-method lzw1\n",
       "line 2: a game of this generation cannot store a resource with lzw1"},
      {"game sci1-late\npatch-method lzw\n",
       "line 2: a game of this generation cannot store a resource with lzw"},
      {"game sci11\npatch-method stac\n",
       "line 2: a game of this generation cannot store a resource with stac"},
      {"game sci2\npatch-method dcl\n",
       "line 2: a game of this generation cannot store a resource with dcl"},
      {"game sci0\npatch-method lzw ascii\n",
       "line 2: ascii and dict go with dcl"},
      {"game sci11\npatch-volume 1\n",
       "line 2: patch-volume needs a number up to 0"},
      {"game sci0\nexternal 1.pat\n", "line 2: external needs patch 1"},
      {"game sci0\nmap-offset 4\n",
       "line 2: map-offset needs patch 1 in a volume"},
      {"game sci0\nsmf 0 96\n", "line 2: smf does not belong in a game script"},
      {"game sci0\ntruncate RESOURCE.002 1\n",
       "line 2: no file RESOURCE.002 to cut"},
      {"game sci0\nmt32drv 100\n",
       "line 2: an MT32.DRV of this layout takes 164 to 65535 bytes"},
      {"game sci0\nsound 1 method=lzw1\n",
       "line 2: a game of this generation cannot store a sound so"},
      {"game sci0\nsound 1\nsound-track 0C\n",
       "line 3: sound-track needs layout=tracks"},
      {"game sci11\nsound 1\nsound-channel 00\n",
       "line 3: sound-channel needs a sound-track first"},
      {"game sci0\nsound-events 00\n",
       "line 2: sound-events needs a sound first"},
      {"game sci0\nsound 1 only\n", "line 2: only needs file=NAME"},
      {"raw 00\ngame sci0\n",
       "line 2: a game script makes a folder: compile it with "
       "compile_game_script"},
  };
  for (const auto& [script, message] : cases) {
    std::string error;
    // A script that does not start as a game goes to compile_script, which is how the case with
    // raw before game gets its message.
    const bool built = is_game_script(script)
                           ? compile_game_script(script, error).has_value()
                           : compile_script(script, error).has_value();
    EXPECT_FALSE(built) << script;
    EXPECT_EQ(error, message) << script;
  }
  std::string error;
  EXPECT_FALSE(compile_script("filler 2\n", error));
  EXPECT_EQ(error,
            "line 1: filler belongs in a game script, which starts with game "
            "and makes a folder");
}

TEST(GameScript, WritesSoundResourcesOfEachLayout) {
  std::string error;
  const auto files = compile_game_script(
      "game sci1-late\n"
      "sound 7 method=stored layout=sci0 file=7.snd\n"
      "sound-header 02 00 00 01 01\n"
      "sound-events 00 91 3C 40\n"
      "sound-events 00 FC\n"
      "sound 8 method=stored\n"
      "sound-track 0C\n"
      "sound-channel 01 01 00 91 3C 40\n"
      "sound-events 00 FC\n"
      "sound-channel 0F 01 00 FC\n"
      "sound-track 00\n"
      "sound 9 method=stored layout=sci0-early file=sound.009 only\n"
      "sound-header 00 01\n",
      error);
  ASSERT_TRUE(files) << error;
  // The map: a directory of sounds alone, then 7 and 8 at their headers.
  const bytes& map = files->at("RESOURCE.MAP");
  // Two three-byte directory items, the sounds and the terminator, then two six-byte entries.
  // Sound 9 has no entry because it is marked "only".
  ASSERT_EQ(map.size(), 6u + 2 * 6);
  EXPECT_EQ(map[0], 0x84);
  EXPECT_EQ(u16(map, 6), 7u);
  EXPECT_EQ(u16(map, 12), 8u);
  const bytes& volume = files->at("RESOURCE.000");
  const std::uint32_t second = u32(map, 14) & 0x0FFFFFF;
  const bytes sci0(volume.begin() + 9, volume.begin() + 9 + u16(volume, 5));
  // The header is one byte and two for each of 16 channels, 0x21 in all; the six bytes of events
  // follow it.
  ASSERT_EQ(sci0.size(), 0x21u + 6);
  EXPECT_EQ(sci0[0], 0x02);
  EXPECT_EQ(sci0[3], 0x01);
  EXPECT_EQ(sci0[0x21], 0x00);
  EXPECT_EQ(sci0[0x22], 0x91);
  EXPECT_EQ(files->at("7.snd"), concat({{0x84, 0x00}, sci0}));
  // The track list: 0C, two entries, FF; 00, no entries, FF; FF.
  const bytes tracks(volume.begin() + second + 9, volume.end());
  // The list takes 17 bytes: 1 for the track type, 6 for each of two channels, and the 4 closing
  // bytes. The channels follow with 8 and 4 bytes, so their offsets are 17 and 25. Sound 8 is last
  // in the volume, so its data runs to the end.
  ASSERT_EQ(tracks.size(), 17u + 8 + 4);
  EXPECT_EQ(tracks[0], 0x0C);
  EXPECT_EQ(u16(tracks, 3), 17u);
  EXPECT_EQ(u16(tracks, 5), 8u);
  EXPECT_EQ(u16(tracks, 9), 25u);
  EXPECT_EQ(u16(tracks, 11), 4u);
  EXPECT_EQ(bytes(tracks.begin() + 13, tracks.begin() + 17),
            (bytes{0xFF, 0x00, 0xFF, 0xFF}));
  EXPECT_EQ(tracks[17 + 7], 0xFC);
  // The earliest header, in a loose file only.
  const bytes& early = files->at("sound.009");
  // This header has one byte per channel, 1 + 16 = 0x11, after the two-byte prefix of a loose
  // file. Header byte 1 is thus at index 3.
  ASSERT_EQ(early.size(), 2u + 0x11);
  EXPECT_EQ(early[3], 0x01);
}

TEST(GameScript, PacksFillerSongsAsTheGenerationPacksViews) {
  std::string error;
  const auto files =
      compile_game_script("game sci0\nsounds 3 first=10\n", error);
  ASSERT_TRUE(files) << error;
  const bytes& volume = files->at("RESOURCE.001");
  std::size_t at = 0;
  for (unsigned number = 10; number < 13; ++number) {
    ASSERT_LT(at + 8, volume.size());
    EXPECT_EQ(u16(volume, at), 4u << 11 | number);
    EXPECT_EQ(u16(volume, at + 6), 1u);  // LZW
    const std::uint32_t unpacked = u16(volume, at + 4);
    EXPECT_GT(unpacked, 2000u);
    EXPECT_LT(unpacked, 5000u);
    EXPECT_LT(u16(volume, at + 2) - 4, unpacked);
    // The size field counts from its own end, so the step adds the four bytes of id and size
    // before that point: a field of 104 moves on 108 bytes, 8 of header and 100 of data.
    at += 4 + u16(volume, at + 2);
  }
  // Landing exactly on the end shows that the sizes chain correctly and that nothing follows the
  // third song.
  EXPECT_EQ(at, volume.size());
}

TEST(GameScript, TheExampleGamesCompile) {
  const std::filesystem::path dumps = VELQORA_SOURCE_DIR "/tests/golden/dumps";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dumps)) {
    const std::string name = entry.path().filename().string();
    const std::string script = testing::read_file(entry.path());
    // The folder also holds scripts for single dumps, which are skipped and not counted.
    if (!is_game_script(script)) continue;
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_TRUE(compile_game_script(script, error)) << error;
    ++count;
  }
  // Without a lower bound the test would pass with no game script found at all. Adding more games
  // does not break it.
  EXPECT_GE(count, 14);
}

}  // namespace
}  // namespace velqora::dump_builder
