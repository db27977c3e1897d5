#ifndef VELQORA_CARRIERS_SCI_UNPACK_H_
#define VELQORA_CARRIERS_SCI_UNPACK_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "carriers/carried_messages.h"
#include "dump/timbre_name.h"

namespace velqora {

// The ways Sierra's SCI engines store a resource in a volume. A volume
// entry's method number means one of these according to the game's
// generation (1 is LZW in SCI0 and Huffman later); the map and volume readers
// decide which.
enum class sci_compression {
  stored,
  lzw,          // SCI0 LZW: codes LSB first
  huffman,      // SCI0 Huffman: a node table, then bits MSB first
  lzw1,         // SCI1 LZW1 ("COMP3"): codes MSB first
  dcl_implode,  // PKWARE DCL implode, binary or ASCII literals (SCI1.1)
  stac_lzs,     // STACpack, LZS (SCI32)
};

// The name of a method for messages: "LZW", "Huffman", "LZW1", "DCL",
// "STACpack", "stored".
std::string_view compression_name(sci_compression method);

// `packed` unpacked into exactly `unpacked_size` bytes, or the reason it
// cannot be: data that ends early, a code that cannot occur, or an output of
// another size than declared. Nothing is read past `packed` and nothing is
// written past `unpacked_size` bytes, whatever the input holds.
std::variant<std::vector<std::uint8_t>, carrier_refusal> sci_unpack(
    sci_compression method, byte_span packed, std::size_t unpacked_size);

}  // namespace velqora

#endif  // VELQORA_CARRIERS_SCI_UNPACK_H_
