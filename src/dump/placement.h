#ifndef VELQORA_DUMP_PLACEMENT_H_
#define VELQORA_DUMP_PLACEMENT_H_

namespace velqora {

// How a reading takes the messages to timbre and patch memory.
enum class placement {
  // A raw SysEx dump read as the classic instrument definition reads it:
  // one of the bulk-dump shape in file order (the k-th timbre message fills
  // slot k, each patch message the next 32 patches, whatever their
  // addresses say), any other by address; a patch names only built-in and
  // memory timbres, and group A only with a key shift; messages with a
  // wrong checksum count. The device's reading is kept beside it.
  raw_dump,
  // A raw SysEx dump read as the device reads it, for every output but the
  // classic instrument definition: as by_address below.
  raw_dump_as_device,
  // Every message by its address, the last write to a slot winning, a
  // message with a wrong checksum ignored, and each patch named by the
  // timbre the device plays (played_patch): the reading of every carrier
  // but a raw dump, so that the names are what the device plays and the
  // set-up read back names the same.
  by_address,
};

// Whether the messages are placed as the device places them.
constexpr bool places_as_device(placement how) {
  return how != placement::raw_dump;
}

}  // namespace velqora

#endif  // VELQORA_DUMP_PLACEMENT_H_
