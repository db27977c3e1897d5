#ifndef VELQORA_TOOLS_DUMP_BUILDER_H_
#define VELQORA_TOOLS_DUMP_BUILDER_H_

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Makes MT-32 dumps for tests, examples and benchmarks: Roland DT1 messages
// with correct checksums, and anything else a file may hold.
namespace velqora::dump_builder {

using bytes = std::vector<std::uint8_t>;
using address = std::array<std::uint8_t, 3>;

// Roland's checksum: the value that makes address and data sum to 0 mod 128.
std::uint8_t roland_checksum(std::span<const std::uint8_t> address_and_data);

// F0 41 <device> 16 12 <address> <data> <checksum> F7.
bytes dt1_message(const address& where, std::span<const std::uint8_t> data,
                  std::uint8_t device = 0x10);

// The parts one after the other.
bytes concat(std::initializer_list<bytes> parts);

// `text` as bytes, padded with spaces to `width` (or cut to it).
bytes padded_text(std::string_view text, std::size_t width);

// One 8-byte patch entry: group, number, key shift, then the power-on fine
// tune 50, bender range 12, assign mode 0, reverb on, and the dummy byte.
bytes patch_entry(std::uint8_t group, std::uint8_t number,
                  std::uint8_t key_shift = 24);

// A timbre's 246 parameter bytes: the name padded to 10 bytes, then
// parameters of a plain sound.
bytes timbre_parameters(std::string_view name);

// A dump of `size` bytes for measuring: the display message, then the 64
// timbres and 128 patches of a bulk dump again and again, mixed with
// messages for other Roland and Yamaha devices and runs of noise bytes (never
// F0, so noise starts no message). The same `seed` gives the same dump.
bytes synthetic_dump(std::size_t size, std::uint32_t seed = 1);

// Compiles a dump script. One directive a line; a line that starts with white
// space continues the one before; "#" starts a comment.
//
//   dt1 HI MID LO item...   an MT-32 DT1 message (checksum and F7 added)
//   dt1-wrong-checksum HI MID LO item...   the same with a checksum one off
//   raw item...             the items' bytes as they stand
//
// Items: a hex byte "F0"; a hex byte repeated "00*236"; a quoted text
// "Lead 1" (escapes \" \\ \r \n and \xHH), optionally padded with spaces: "Lead
// 1"/10; a patch entry patch:GROUP:NUMBER:KEYSHIFT (decimal); a timbre's
// parameters timbre:NAME, with "_" for a space in the name.
//
// On a fault, nothing, and `error` says where and why.
std::optional<bytes> compile_script(std::string_view script,
                                    std::string& error);

}  // namespace velqora::dump_builder

#endif  // VELQORA_TOOLS_DUMP_BUILDER_H_
