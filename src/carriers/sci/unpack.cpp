/*
 * Hands a packed resource to the decoder for its method and words the refusals that the decoders
 * share. A decoder such as unpack_stac_lzs starts from output_buffer, appends bytes, and on bad
 * data returns one of the helpers below, which all go through refusal. The result is therefore
 * either the complete output or a sentence naming the method and the fault.
 */
#include "carriers/sci/unpack.h"

#include <algorithm>
#include <string>

#include "carriers/sci/unpackers.h"

namespace velqora {

std::string_view compression_name(sci_compression method) {
  switch (method) {
    case sci_compression::stored:
      return "stored";
    case sci_compression::lzw:
      return "LZW";
    case sci_compression::huffman:
      return "Huffman";
    case sci_compression::lzw1:
      return "LZW1";
    case sci_compression::dcl_implode:
      return "DCL";
    case sci_compression::stac_lzs:
      return "STACpack";
  }
  // Reached only by a value outside the enumerators, since each of them returns above. Leaving out
  // a default case lets compilers warn when a new method has no name.
  return "unknown";
}

std::variant<std::vector<std::uint8_t>, carrier_refusal> sci_unpack(
    sci_compression method, byte_span packed, std::size_t unpacked_size) {
  switch (method) {
    case sci_compression::stored:
      // Stored data have no decoder to count their output, so the sizes are compared here: 10
      // bytes with 12 declared give "the stored data holds 10 bytes, not the 12 declared".
      if (packed.size() != unpacked_size) {
        return sci_unpacking::refusal(
            method, "holds " + std::to_string(packed.size()) +
                        " bytes, not the " + std::to_string(unpacked_size) +
                        " declared");
      }
      return std::vector<std::uint8_t>(packed.begin(), packed.end());
    case sci_compression::lzw:
      return sci_unpacking::unpack_lzw(packed, unpacked_size);
    case sci_compression::huffman:
      return sci_unpacking::unpack_huffman(packed, unpacked_size);
    case sci_compression::lzw1:
      return sci_unpacking::unpack_lzw1(packed, unpacked_size);
    case sci_compression::dcl_implode:
      return sci_unpacking::unpack_dcl_implode(packed, unpacked_size);
    case sci_compression::stac_lzs:
      return sci_unpacking::unpack_stac_lzs(packed, unpacked_size);
  }
  return carrier_refusal{"the compression method is unknown"};
}

}  // namespace velqora

namespace velqora::sci_unpacking {

std::vector<std::uint8_t> output_buffer(std::size_t unpacked_size) {
  // Sizes come from the volume's header, which may lie; more room than this
  // is taken only as the data fill it.
  constexpr std::size_t most_reserved = std::size_t{1} << 20;
  std::vector<std::uint8_t> out;
  // Reserving leaves size() at 0, which decoders rely on as their count of bytes out. A declared
  // 65536 is reserved whole, a declared 4 GB only up to 1048576.
  out.reserve(std::min(unpacked_size, most_reserved));
  return out;
}

// `fault` continues the sentence, so it starts with a verb and carries no space or full stop of
// its own.
carrier_refusal refusal(sci_compression method, std::string_view fault) {
  std::string reason = "the ";
  reason += compression_name(method);
  reason += " data ";
  reason += fault;
  return carrier_refusal{reason};
}

carrier_refusal ends_early(sci_compression method) {
  return refusal(method, "ends early");
}

carrier_refusal ends_short(sci_compression method, std::size_t made,
                           std::size_t declared) {
  return refusal(method, "ends after " + std::to_string(made) + " of the " +
                             std::to_string(declared) + " bytes declared");
}

carrier_refusal holds_more(sci_compression method, std::size_t declared) {
  return refusal(method, "holds more than the " + std::to_string(declared) +
                             " bytes declared");
}

// A distance equal to `made` is still good, as it reaches the first byte out; with 4 bytes out, 5
// is the first distance too far.
carrier_refusal copies_before_start(sci_compression method,
                                    std::size_t distance, std::size_t made) {
  return refusal(method, "copies from distance " + std::to_string(distance) +
                             " with only " + std::to_string(made) +
                             " bytes out");
}

// `length` is the whole copy, not just the part that does not fit.
carrier_refusal copies_past_end(sci_compression method, std::size_t length,
                                std::size_t made, std::size_t declared) {
  return refusal(method, "copies " + std::to_string(length) + " bytes after " +
                             std::to_string(made) + ", past the " +
                             std::to_string(declared) + " bytes declared");
}

std::string hex(std::uint32_t value) {
  constexpr std::string_view digits = "0123456789ABCDEF";
  std::string text;
  // The test comes last so that 0 still yields one digit, "0x0".
  do {
    // Remainders come lowest digit first, hence the insertion at the front: 419 gives 3, then A,
    // then 1, for "0x1A3".
    text.insert(text.begin(), digits[value % 16]);
    value /= 16;
  } while (value != 0);
  return "0x" + text;
}

}  // namespace velqora::sci_unpacking
