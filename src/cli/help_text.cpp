/*
 * Builds the usage line and the whole --help text as strings, without printing them. The help
 * starts with the usage line, goes on with fixed text, and takes its format table from
 * names_formats() on each call, so an entry added there appears without a change here. The table's
 * heading and rows share one padding function, which keeps their columns in line.
 */
#include "cli/help_text.h"

#include "writers/formats.h"

namespace velqora {
namespace {

// Counted after the two-space indent, so the second column starts 16 characters into the line.
constexpr std::size_t name_column = 14;
// "any other" takes 9 of these 12, and the descriptions start after 2 + 14 + 12 = 28 characters.
constexpr std::size_t extension_column = 12;

std::string column(std::string_view text, std::size_t width) {
  std::string out(text);
  // "NAME" at width 14 gets 10 spaces. A text as wide as the column or wider is not cut but gets
  // one space, so it never runs into the next column.
  out.append(text.size() < width ? width - text.size() : 1, ' ');
  return out;
}

}  // namespace

std::string usage_line(std::string_view program) {
  return "usage:  " + std::string(program) + "  syxfile  insfile\n";
}

std::string help_text(std::string_view program) {
  const std::string name(program);
  // The continuation line below is indented by the seven spaces, the name and the two spaces of
  // the line before it, hence 9 plus the name's length: 15 for a name of six letters.
  std::string text = usage_line(program);
  // Two lines, so that the options and the arguments stay within 80
  // columns.
  text += "       " + name +
          "  [--format NAME] [--drums] [--device-names] [--]\n" +
          std::string(9 + name.size(), ' ') + "syxfile  insfile\n";
  text += "       " + name + "  --list [--]  syxfile\n";
  text += "       " + name + "  --songs [--]  syxfile  folder\n";
  // The compiler joins these literals into one string, so a line ends only where "\n" is written;
  // a row without it would run into the next.
  text +=
      "\n"
      "  syxfile  the MT-32 set-up to read: a SysEx dump, a Standard MIDI\n"
      "           File, a RIFF MIDI file, an XMIDI file, a Cakewalk work\n"
      "           file, a Sierra patch resource, a Westwood PAK archive or\n"
      "           a game's folder (a Sierra game's, or any whose files or\n"
      "           PAK archives hold the set-up); for --songs, also a\n"
      "           Sierra sound file (sound.001, 1.snd) or a song alone;\n"
      "           when it holds no \".\" and is not found, \"syxfile.SYX\" is\n"
      "           tried\n"
      "  insfile  the file to write: a names file, or the set-up itself for\n"
      "           the device (syx, mid), in the format that --format names\n"
      "           or else its extension chooses; the format's extension is\n"
      "           added when the name holds no \".\". An existing file is\n"
      "           never overwritten.\n"
      "  folder   where --songs writes each song of syxfile as a Standard\n"
      "           MIDI File with the set-up in front (\"sound 001.mid\",\n"
      "           \"INTRO 03.mid\"); made when missing. When one of its\n"
      "           songs' files is there already, none is written.\n"
      "\n"
      "Formats:\n";
  text += "  " + column("NAME", name_column) +
          column("EXTENSION", extension_column) + "FILE\n";
  // Taken by reference because the loop compares addresses to recognise the first entry; a copy
  // would never match. It also relies on names_formats() giving the same table at every call.
  for (const names_format& format : names_formats()) {
    // The extension that chooses the format; "any other" for the one every
    // other name gets, and the usual one in brackets for those --format
    // alone chooses.
    std::string extension;
    // Tested first, so the first entry is shown as "any other" only while it has no extension of
    // its own that chooses it.
    if (!format.chosen_by.empty()) {
      extension = format.chosen_by;
    } else if (&format == &names_formats().front()) {
      extension = "any other";
    } else {
      extension.append("(").append(format.extension).append(")");
    }
    text += "  " + column(format.name, name_column) +
            column(extension, extension_column) +
            std::string(format.description) + "\n";
    // Indented by 2 + 14 = 16 spaces, to stand under the extension column.
    text += std::string(2 + name_column, ' ') + "for " +
            std::string(format.readers) + "\n";
  }
  // Unlike the table, this part is written by hand: an option changed in parse_command_line() must
  // be changed here too. The option descriptions start after 17 characters, which leaves
  // "--device-names" a single space; a longer name would break the column.
  text +=
      "  An extension in brackets is only the usual one: without --format,\n"
      "  such a name is an instrument definition.\n"
      "\n"
      "Options, before the arguments:\n"
      "  --format NAME  write the format NAME, whatever the extension\n"
      "  --drums        in an instrument definition, also name the rhythm\n"
      "                 part's keys, and number every list line (Patch[0]=\n"
      "                 beside Patch[*]=) for readers that take only numbers\n"
      "  --device-names in the instrument definition of a SysEx dump, the\n"
      "                 names of the sounds the device plays, as every other\n"
      "                 file has them, in place of the classic reading\n"
      "  --list         print the bank (title, programs, rhythm keys) on\n"
      "                 standard output, and the songs it carries; no file\n"
      "                 and no log are written\n"
      "  --songs        write every song of syxfile into folder, one MIDI\n"
      "                 file each, that any sequencer plays on an MT-32\n"
      "  --             end of the options\n"
      "  -h, --help     this text\n"
      "  --version      the banner alone\n"
      "\n"
      "A log of a conversion is written to \"log.txt\" in the current folder.\n"
      "\n"
      "Exit status: 0 the file was written (or the bank listed, or every\n"
      "song with music written), 1 the run was refused or failed (or a song\n"
      "was damaged or not written, or there were none), 2 wrong arguments.\n";
  return text;
}

}  // namespace velqora
