#ifndef VELQORA_TOOLS_SCRIPT_PARSER_H_
#define VELQORA_TOOLS_SCRIPT_PARSER_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dump_builder.h"

// The lines of a dump script (see compile_script) as directives, before any
// of them is turned into bytes.
namespace velqora::dump_builder {

// A "|" or "|N" item: the bytes from `at` on go into a continuation packet
// with delta time N (0 for "|").
struct split_point {
  std::size_t at = 0;
  std::uint32_t delta = 0;
};

struct directive {
  std::size_t line = 0;
  std::string kind;
  std::vector<std::string> arguments;   // the words the kind names, in order
  std::optional<std::uint32_t> length;  // length=N
  std::optional<std::uint32_t> tracks;  // tracks=N
  // The directive's other options: "dict=6" as dict -> 6, a flag as its
  // name -> "".
  std::map<std::string, std::string> options;
  bytes items;
  std::vector<split_point> splits;
};

// On a fault, nothing, and `error` says where and why.
std::optional<std::vector<directive>> parse_script(std::string_view script,
                                                   std::string& error);

// The bytes of a file script's directives (see compile_script): what a
// script, a pak member or a folder script's file holds. On a fault,
// nothing, and `error` says where and why.
std::optional<bytes> compile_directives(std::span<const directive> directives,
                                        std::string& error);

// "line N: why".
std::string line_fault(std::size_t line, std::string_view why);

// Sets `error` to the fault at `line` and returns false, for a reader that
// stops at its first fault.
bool fail_at(std::size_t line, std::string_view why, std::string& error);

// Keeps `content` as the part of a file that `d` gives: it must hold `size`
// bytes (any number for 0) and come once. False on a fault, with `error`
// set.
bool place_part(const directive& d, std::optional<bytes>& part, bytes content,
                std::size_t size, std::string& error);

// Whether the directive belongs in game scripts only.
bool is_game_directive(std::string_view kind);

// raw, dt1 and dt1-wrong-checksum: bytes as they stand, wherever they go.
bool is_loose(const directive& d);
bytes loose_bytes(const directive& d);

// The DT1 message of a directive whose items are an address, then the data.
bytes dt1_of(const directive& d);

// A decimal number of the script.
bool parse_number(std::string_view text, std::uint32_t& value);

// Two hex digits.
bool parse_hex_byte(std::string_view text, std::uint8_t& value);

}  // namespace velqora::dump_builder

#endif  // VELQORA_TOOLS_SCRIPT_PARSER_H_
