#ifndef VELQORA_WRITERS_MIDNAM_H_
#define VELQORA_WRITERS_MIDNAM_H_

#include <string>

#include "bank/bank.h"

namespace velqora {

// A MIDI Name Document (".midnam") for one device: Manufacturer "Roland", a
// Model of its own made from the title ("MT-32: <title>", since readers
// ignore a second file for a Model they know, and plain "MT-32" ships with
// some), the 128 patches as a PatchNameList for the melodic parts' channels
// and the rhythm key names as a NoteNameList for the rhythm part's channel.
// Valid UTF-8 XML with CR LF line ends; names as readable_text gives them.
std::string write_midnam_document(const bank& names);

}  // namespace velqora

#endif  // VELQORA_WRITERS_MIDNAM_H_
