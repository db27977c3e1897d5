#ifndef VELQORA_WRITERS_FORMATS_H_
#define VELQORA_WRITERS_FORMATS_H_

#include <span>
#include <string>
#include <string_view>

#include "bank/bank.h"

namespace velqora {

// One names file that Velqora writes. The command line (parsing, --help, the
// extension of a name without one) and the web page (the sequencer chooser,
// the downloads) know the formats only through this table: a new format is a
// writer in src/writers/ and one row.
struct names_format {
  // What --format takes, and the key of the page's files.
  std::string_view name;
  // How the console and the log announce it: "Generating <shown> file...".
  std::string_view shown;
  // Added to an output name that holds no ".", and given to the page's
  // downloads.
  std::string_view extension;
  // The extensions that choose this format without --format, in any case,
  // separated by spaces; empty for a format that shares its usual extension
  // (.txt, .xml) with others, which without --format stays an instrument
  // definition.
  std::string_view chosen_by;
  // One line for --help and the page.
  std::string_view description;
  // The programs that read it, separated by ", ".
  std::string_view readers;
  // The media type of a download.
  std::string_view media_type;
  std::string (*write)(const bank& names);
  // The fuller file that --drums asks for, where the format has one.
  std::string (*write_with_drums)(const bank& names) = nullptr;
  // --drums given with a name of this extension has always been taken and
  // left the file as it is; with --format it is a usage error.
  bool drums_ignored_by_extension = false;
  // The file is the set-up itself, for the device, not names: it cannot be
  // written from an input that writes nothing the device keeps.
  bool writes_setup = false;
  // A line said on the console and in the log once the file is made, where
  // the format has one to say.
  std::string (*summary)(const bank& names) = nullptr;
  // Without --drums, the file of a raw dump keeps the classic reading (the
  // bank's `classic_patches`): the input is read so, and the run notes
  // where that names programs otherwise than the device plays them.
  bool classic_for_raw_dump = false;
  // The file lists the input's songs (the bank's `songs`), which the front
  // end then reads for it.
  bool lists_songs = false;
};

// Why no set-up file is written for an input that writes nothing the
// device keeps (only writes outside its memory, or a reset alone).
inline constexpr std::string_view no_setup_reason =
    "The input writes nothing the MT-32 keeps: there is no set-up to write.";

// Every format, the instrument definition first.
std::span<const names_format> names_formats();

// The format that --format NAME names (exact, lower case), or nothing.
const names_format* format_named(std::string_view name);

// The format that an output name's extension chooses: the row whose
// `chosen_by` holds it, in any case, or else the instrument definition (a name
// without an extension included). A "." in a folder's name is no extension.
const names_format& format_of(std::string_view path);

// The --format names of the names files, separated by ", ", for the
// messages of a usage error; --help lists the set-up files beside them.
std::string format_names();

}  // namespace velqora

#endif  // VELQORA_WRITERS_FORMATS_H_
