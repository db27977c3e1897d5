#ifndef VELQORA_DUMP_NAME_SOURCE_H_
#define VELQORA_DUMP_NAME_SOURCE_H_

#include <cstdint>

namespace velqora {

// Where a name of the bank came from: a built-in timbre of group A or B, a
// memory timbre, or a timbre of the rhythm bank. Numbers count from 0 within
// their kind: memory 0 is the one the device shows as M1, rhythm 0 is R1.
struct name_source {
  enum class kind : std::uint8_t { group_a, group_b, memory, rhythm };

  kind from = kind::group_a;
  std::uint8_t number = 0;

  friend bool operator==(const name_source&, const name_source&) = default;
};

}  // namespace velqora

#endif  // VELQORA_DUMP_NAME_SOURCE_H_
