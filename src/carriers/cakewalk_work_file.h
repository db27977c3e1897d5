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
// bank, which titles a set-up that does not write the display.
struct work_file_banks {
  carried_messages carried;
  std::string first_bank_name;
};

std::variant<work_file_banks, carrier_refusal> read_cakewalk_work_file(
    byte_span file);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_CAKEWALK_WORK_FILE_H_
