#ifndef VELQORA_BANK_SHOWN_NAMES_H_
#define VELQORA_BANK_SHOWN_NAMES_H_

#include <string>
#include <string_view>

#include "dump/name_source.h"
#include "dump/patch_list.h"

namespace velqora {

// The timbre as the device shows it: "A1" to "A64", "B1" to "B64", "M1" to
// "M64", "R1" to "R63".
std::string source_label(const name_source& source);

// The same in words, for lists that people read: "built-in A 1" to
// "built-in B 64", "memory 1" to "memory 64", "rhythm R1" to "rhythm R63".
std::string source_description(const name_source& source);

// A patch's name, or for a blank one (a memory timbre the dump never filled)
// a placeholder such as "(M12 empty)": readers drop empty names, and a gap in
// the list would hide which program it is.
std::string shown_patch_name(const named_patch& patch);

// A name or title as the UTF-8 text of the newer formats: the device's
// trailing padding spaces dropped, control bytes made "?", and bytes that are
// not UTF-8 (a file name in a Windows code page) taken as Windows-1252.
std::string readable_text(std::string_view raw);

// The bank's title as readable text, or "untitled" when that is empty:
// sequencers list banks and lists by name, and an empty one would show as a
// blank entry.
std::string readable_title(std::string_view raw);

// `raw` as UTF-8: well-formed UTF-8 sequences stand as they are, any other
// byte of 0x80 or more is taken as Windows-1252 (U+FFFD where that has no
// character). Control bytes stay.
std::string utf8_text(std::string_view raw);

// A patch's name as the newer formats show it.
std::string readable_patch_name(const named_patch& patch);

}  // namespace velqora

#endif  // VELQORA_BANK_SHOWN_NAMES_H_
