#ifndef VELQORA_DUMP_CUSTOM_TIMBRES_H_
#define VELQORA_DUMP_CUSTOM_TIMBRES_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "dump/message_scan.h"
#include "dump/output_channels.h"
#include "dump/reading_rule.h"
#include "dump/timbre_name.h"

namespace velqora {

// Slots of the MT-32's timbre memory.
inline constexpr std::size_t custom_timbre_count = 64;
// Bytes of one slot in timbre memory, and of the name at its start.
inline constexpr std::size_t timbre_slot_size = 256;
inline constexpr std::size_t timbre_name_field = 10;

struct custom_timbre_catalog {
  // A slot that no message filled holds the empty name.
  name_table<custom_timbre_count> names{};
  // Slots filled.
  std::size_t count = 0;
};

// Takes the dump's timbre-memory messages in file order and decides how they
// are to be read, keeping what either reading needs as it goes (a model of
// timbre memory, the names in file order), so that the dump is walked once.
//
// When every message starts a slot (the shape of a device's bulk dump), the
// k-th message in file order fills slot k, whatever its address says, and
// messages past the 64th are not catalogued. Otherwise the dump writes
// timbres in pieces, and the messages are placed by address into the model
// of timbre memory, later writes over earlier ones, as the device does.
//
// Under the device's rule, every message is placed by address.
// The note is then given unless the dump has the bulk-dump shape and the k-th
// message starts slot k, where the file-order reading would have put it too.
class custom_timbre_collector {
 public:
  explicit custom_timbre_collector(reading_rule rule = reading_rule::classic)
      : rule_(rule) {}

  void add(const dt1_message& message);

  // Says which reading it took (a note on the diagnostics channel when by
  // address) and gives the names.
  custom_timbre_catalog finish(output_channels& out) const;

  bool placed_by_address() const {
    return rule_ == reading_rule::device || !all_start_slots_;
  }
  // Every message starts a slot: the shape of a device's bulk dump.
  bool bulk_dump_shaped() const { return all_start_slots_; }

 private:
  reading_rule rule_;
  custom_timbre_catalog in_file_order_;
  std::uint64_t file_order_from_ = 0;
  bool all_start_slots_ = true;
  // Each message stood where the file-order reading puts it.
  bool in_file_order_places_ = true;
  dump_oddity messages_;
  std::array<std::uint8_t, custom_timbre_count * timbre_slot_size> memory_{};
  std::array<bool, custom_timbre_count> named_{};
};

// The names of the timbres that the dump writes to timbre memory, with the
// stage's progress line.
custom_timbre_catalog catalog_custom_timbres(
    const custom_timbre_collector& timbres, output_channels& out);

// Reads the whole dump for its timbres alone (for tests and tools; a run
// collects timbres and patches in one walk).
custom_timbre_catalog catalog_custom_timbres(byte_span dump,
                                             output_channels& out);

}  // namespace velqora

#endif  // VELQORA_DUMP_CUSTOM_TIMBRES_H_
