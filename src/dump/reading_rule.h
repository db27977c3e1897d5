#ifndef VELQORA_DUMP_READING_RULE_H_
#define VELQORA_DUMP_READING_RULE_H_

#include <cstdint>

namespace velqora {

// Which reading a run makes of the bytes that reach the device. The output
// asks for it (only the plain instrument definition, without the device's
// names, asks for the classic one); a raw dump given as the input file is
// read by it, and every carrier's messages, a raw dump found in a folder or
// an archive included, by the device's (read_bank of a carried input). It
// travels unchanged through the bank's reading down to the framing of each
// message.
enum class reading_rule : std::uint8_t {
  // The classic instrument definition's reading of a raw SysEx dump, kept
  // byte for byte: a message is its bytes up to the first status byte,
  // whatever that byte is, and counts when cut short; one of the bulk-dump
  // shape is taken in file order (the k-th timbre message fills slot k,
  // each patch message the next 32 patches, whatever their addresses say),
  // any other by address; a patch names only built-in and memory timbres,
  // and group A only with a key shift; messages with a wrong checksum
  // count. The device's reading is made beside it, in the same walk.
  classic,
  // As the device takes the bytes: a message counts once its F7 has come
  // and its checksum is right, a real-time byte (F8 to FF) inside it is
  // passed over, any other status byte breaks it off; each message is
  // placed by its address, the last write winning, and each patch is named
  // by the timbre the device plays (played_patch). Every output but the
  // classic instrument definition reads so.
  device,
};

}  // namespace velqora

#endif  // VELQORA_DUMP_READING_RULE_H_
