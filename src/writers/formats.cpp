/*
 * Keeps the output formats in one constant table and looks them up by exact name or by a path's
 * extension. The pointers, references and spans handed out point into that table, so they stay
 * valid for the whole run. The order of the rows matters: the first is the fallback for a path,
 * and the list of names follows it.
 */
#include "writers/formats.h"

#include <array>
#include <cctype>

#include "writers/cubase.h"
#include "writers/cubase_drums.h"
#include "writers/domino.h"
#include "writers/ins.h"
#include "writers/json.h"
#include "writers/midnam.h"
#include "writers/muse.h"
#include "writers/pitchlist.h"
#include "writers/reabank.h"
#include "writers/reaper_notes.h"
#include "writers/rosegarden.h"
#include "writers/setup_midi.h"
#include "writers/setup_syx.h"

namespace velqora {
namespace {

// The values are matched to the fields of names_format by position, and fields left off the end
// take their defaults. To set a late field, a row must spell out those before it, as "json" does
// to reach lists_songs. A field added in the middle of the struct shifts the values after it. The
// array's size has to grow with a new row, and "ins" must stay first for format_of.
constexpr std::array<names_format, 13> table = {{
    {"ins", "INS", ".INS", "",
     "instrument definition; --drums adds rhythm keys",
     "Cakewalk, SONAR, Qtractor, Sekaiju, MidiEditor, JJazzLab",
     "application/octet-stream", write_instrument_definition,
     write_drum_definition, false, false, nullptr, true},
    {"midnam", "MIDNAM", ".midnam", ".midnam",
     "MIDI Name Document, with the rhythm keys",
     "Ardour, Mixbus, Pro Tools, Digital Performer, Waveform",
     "application/xml", write_midnam_document, nullptr, true},
    {"reabank", "REABANK", ".reabank", ".reabank", "REAPER program names",
     "REAPER", "text/plain", write_reaper_bank, nullptr, true},
    {"cubase", "CUBASE", ".txt", "", "Cubase and Nuendo patch-name script",
     "Cubase, Nuendo", "text/plain", write_cubase_script},
    {"cubase-drums", "DRM", ".drm", ".drm",
     "Cubase and Nuendo drum map of the rhythm keys", "Cubase, Nuendo",
     "application/xml", write_cubase_drum_map},
    {"pitchlist", "PITCHLIST", ".pitchlist", ".pitchlist",
     "Studio One pitch list of the rhythm keys", "Studio One",
     "application/xml", write_pitch_list},
    {"reaper-notes", "REAPER NOTES", ".txt", "",
     "REAPER note names of the rhythm keys", "REAPER", "text/plain",
     write_reaper_note_names},
    {"domino", "DOMINO", ".xml", "",
     "Domino module definition, with the rhythm keys", "Domino",
     "application/xml", write_domino_module},
    {"muse", "IDF", ".idf", ".idf",
     "MusE instrument definition, with the rhythm keys", "MusE",
     "application/xml", write_muse_instrument},
    {"rosegarden", "RGD", ".rgd", ".rgd",
     "Rosegarden device, with the rhythm keys", "Rosegarden",
     "application/gzip", write_rosegarden_device},
    {"json", "JSON", ".json", ".json", "the bank as JSON, for scripts",
     "scripts", "application/json", write_bank_json, nullptr, false, false,
     nullptr, false, true},
    {"syx", "SYX", ".syx", ".syx",
     "the set-up itself, for the MT-32: its data sets",
     "SysEx librarians, amidi, MIDI-OX, MT-32 emulators",
     "application/octet-stream", write_setup_syx, nullptr, false, true,
     setup_syx_summary},
    {"mid", "MID", ".mid", ".mid .midi",
     "the same set-up as a MIDI file, paced to send",
     "every sequencer, MIDI players", "audio/midi", write_setup_midi, nullptr,
     false, true, setup_midi_summary},
}};

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // Equal sizes also keep b[i] in range below.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter because std::tolower is undefined for negative values other than EOF, which
    // a plain char beyond ASCII can be.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::span<const names_format> names_formats() { return table; }

// The case counts here, unlike in format_of: "midnam" is found and "MIDNAM" gives null, which the
// caller has to check.
const names_format* format_named(std::string_view name) {
  for (const names_format& format : table) {
    if (format.name == name) return &format;
  }
  return nullptr;
}

const names_format& format_of(std::string_view path) {
  // Both separators count on every platform: a "." in a folder's name is no
  // extension of the file.
  const std::size_t name_start = path.find_last_of("/\\");
  const std::string_view name =
      name_start == std::string_view::npos ? path : path.substr(name_start + 1);
  // The last dot counts, and the compared text includes it: "my.bank.midnam" gives ".midnam". The
  // entries of `chosen_by` therefore need their leading dot.
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    for (const names_format& format : table) {
      std::string_view extensions = format.chosen_by;
      // A row with an empty `chosen_by` never enters this loop, so it can't be chosen by a path.
      while (!extensions.empty()) {
        const std::size_t space = extensions.find(' ');
        if (equal_ignoring_case(name.substr(dot),
                                extensions.substr(0, space))) {
          return format;
        }
        // For ".mid .midi" the first round drops five characters and leaves ".midi", and the
        // second drops the rest. The last entry needs its own case: npos + 1 wraps to 0, which
        // would remove nothing and loop forever.
        extensions.remove_prefix(
            space == std::string_view::npos ? extensions.size() : space + 1);
      }
    }
  }
  // "NAMES.INS" ends here too, as the first row has no `chosen_by` of its own.
  return table.front();
}

std::string format_names() {
  std::string names;
  for (const names_format& format : table) {
    // With the present rows this leaves out "syx" and "mid", so the text runs from "ins" to
    // "json".
    if (format.writes_setup) continue;
    if (!names.empty()) names += ", ";
    names += format.name;
  }
  return names;
}

}  // namespace velqora
