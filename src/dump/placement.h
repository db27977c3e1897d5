#ifndef VELQORA_DUMP_PLACEMENT_H_
#define VELQORA_DUMP_PLACEMENT_H_

namespace velqora {

// How a reading takes the messages to timbre and patch memory.
enum class placement {
  // A raw SysEx dump: one of the bulk-dump shape in file order (the k-th
  // timbre message fills slot k, each patch message the next 32 patches,
  // whatever their addresses say), any other by address.
  raw_dump,
  // Every message by its address, the last write to a slot winning, as the
  // device places it: the reading of every carrier but a raw dump, so that
  // the names are what the device plays and the set-up read back names the
  // same.
  by_address,
};

}  // namespace velqora

#endif  // VELQORA_DUMP_PLACEMENT_H_
