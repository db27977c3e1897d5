#ifndef VELQORA_CARRIERS_CAKEWALK_WORK_FILE_H_
#define VELQORA_CARRIERS_CAKEWALK_WORK_FILE_H_

#include <string>
#include <variant>

#include "carriers/carried_messages.h"
#include "dump/timbre_name.h"

namespace velqora {

// A Cakewalk work file: "CAKEWALK" and 1A, whatever its name.
bool is_cakewalk_work_file(byte_span file);

// The system-exclusive banks of a work file, in bank order, each bank's
// bytes as they stand (F0 ... F7 messages); with the name of the first
// bank taken, which titles a set-up that does not write the display.
struct work_file_banks {
  carried_messages carried;
  std::string first_bank_name;
};

// Chunks are read from the header up to the end chunk (id FF, no length);
// bytes after it are not read. The SysEx bank chunks (ids 6, 20 and 44) give
// the banks; every other chunk is passed over by its length. A bank of no
// data bytes is not taken and names nothing. Banks of one number keep their
// order in the file. A name is its bytes up to the first NUL, as they stand.
//
// Reading goes on after damage wherever the chunk lengths still show where
// the next chunk starts, and `carried.damage` names the first damage by file
// offset: at a chunk's offset for a fault of the chunk (it runs past the end
// of the file, a bank's fields or name do not fit in it, a bank names more
// data than it holds, of which what it holds is taken), at the end of the
// file for a missing end chunk.
//
// A file that does not start with the signature, or whose version bytes are
// cut off, is refused.
std::variant<work_file_banks, carrier_refusal> read_cakewalk_work_file(
    byte_span file);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_CAKEWALK_WORK_FILE_H_
