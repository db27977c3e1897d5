#include "carriers/cakewalk_work_file.h"

namespace velqora {

bool is_cakewalk_work_file(byte_span) { return false; }

std::variant<work_file_banks, carrier_refusal> read_cakewalk_work_file(
    byte_span) {
  return carrier_refusal{"not yet read"};
}

}  // namespace velqora
