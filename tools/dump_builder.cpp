#include "dump_builder.h"

#include <charconv>
#include <cstddef>

namespace velqora::dump_builder {

std::uint8_t roland_checksum(std::span<const std::uint8_t> address_and_data) {
  unsigned sum = 0;
  for (std::uint8_t b : address_and_data) sum += b;
  return static_cast<std::uint8_t>((128 - sum % 128) % 128);
}

bytes dt1_message(const address& where, std::span<const std::uint8_t> data,
                  std::uint8_t device) {
  bytes message;
  message.reserve(10 + data.size());
  for (std::uint8_t b : {std::uint8_t{0xF0}, std::uint8_t{0x41}, device,
                         std::uint8_t{0x16}, std::uint8_t{0x12}}) {
    message.push_back(b);
  }
  message.insert(message.end(), where.begin(), where.end());
  message.insert(message.end(), data.begin(), data.end());
  message.push_back(
      roland_checksum(std::span<const std::uint8_t>(message).subspan(5)));
  message.push_back(0xF7);
  return message;
}

bytes concat(std::initializer_list<bytes> parts) {
  bytes out;
  for (const bytes& part : parts)
    out.insert(out.end(), part.begin(), part.end());
  return out;
}

bytes padded_text(std::string_view text, std::size_t width) {
  bytes out(text.begin(), text.end());
  out.resize(width, ' ');
  return out;
}

bytes patch_entry(std::uint8_t group, std::uint8_t number,
                  std::uint8_t key_shift) {
  return {group, number, key_shift, 50, 12, 0, 1, 0};
}

bytes timbre_parameters(std::string_view name) {
  bytes out = padded_text(name, 10);
  // Common block after the name: structures, partial mute, envelope mode.
  const bytes common = {0, 0, 1, 0};
  out.insert(out.end(), common.begin(), common.end());
  // Four partials of 58 bytes, each a square wave at middle pitch.
  for (int partial = 0; partial < 4; ++partial) {
    bytes block(58, 0);
    block[0] = 36;    // coarse pitch
    block[1] = 50;    // fine pitch
    block[2] = 12;    // key follow
    block[12] = 70;   // filter cutoff
    block[41] = 100;  // level
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

bytes synthetic_dump(std::size_t size, std::uint32_t seed) {
  std::uint32_t state = seed * 2654435761u + 1;
  auto random = [&state](std::uint32_t bound) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state % bound;
  };
  bytes dump;
  dump.reserve(size + 1024);
  auto append = [&dump](const bytes& part) {
    dump.insert(dump.end(), part.begin(), part.end());
  };
  append(dt1_message({0x20, 0, 0}, padded_text("Synthetic benchmark", 20)));
  const bytes gs_reset = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40,
                          0x00, 0x7F, 0x00, 0x41, 0xF7};
  const bytes yamaha = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
  auto noise_byte = [&] {
    const auto byte = static_cast<std::uint8_t>(random(255));
    return static_cast<std::uint8_t>(byte >= 0xF0 ? byte + 1 : byte);
  };
  auto noise = [&] {
    const std::uint32_t length = random(512);
    for (std::uint32_t i = 0; i < length; ++i) dump.push_back(noise_byte());
  };
  // A cycle adds some 20 KB; the last bytes are noise, so that no message is
  // cut short.
  constexpr std::size_t cycle = 32 * 1024;
  while (dump.size() + cycle < size) {
    for (std::uint8_t slot = 0; slot < 64; ++slot) {
      append(dt1_message({0x08, static_cast<std::uint8_t>(2 * slot), 0},
                         timbre_parameters("Synth " + std::to_string(slot))));
      if (random(4) == 0) append(random(2) == 0 ? gs_reset : yamaha);
      if (random(8) == 0) noise();
    }
    for (std::uint8_t part = 0; part < 4; ++part) {
      bytes entries;
      for (std::uint32_t k = 0; k < 32; ++k) {
        const bytes entry = patch_entry(static_cast<std::uint8_t>(random(4)),
                                        static_cast<std::uint8_t>(random(64)));
        entries.insert(entries.end(), entry.begin(), entry.end());
      }
      append(
          dt1_message({0x05, static_cast<std::uint8_t>(2 * part), 0}, entries));
    }
  }
  while (dump.size() < size) dump.push_back(noise_byte());
  dump.resize(size);
  return dump;
}

namespace {

struct script_parser {
  std::string& error;
  std::size_t line_number = 0;

  bool fail(const std::string& why) {
    error = "line " + std::to_string(line_number) + ": " + why;
    return false;
  }

  static bool parse_hex_byte(std::string_view text, std::uint8_t& value) {
    if (text.size() != 2) return false;
    unsigned v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + 2, v, 16);
    if (ec != std::errc() || end != text.data() + 2) return false;
    value = static_cast<std::uint8_t>(v);
    return true;
  }

  static bool parse_number(std::string_view text, unsigned& value) {
    auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
  }

  // A quoted text starting at `rest`; consumes it and an optional /WIDTH.
  bool parse_text(std::string_view& rest, bytes& out) {
    std::string text;
    std::size_t i = 1;
    for (; i < rest.size() && rest[i] != '"'; ++i) {
      if (rest[i] != '\\' || i + 1 >= rest.size()) {
        text.push_back(rest[i]);
        continue;
      }
      const char escaped = rest[++i];
      std::uint8_t value = 0;
      if (escaped == 'r') {
        text.push_back('\r');
      } else if (escaped == 'n') {
        text.push_back('\n');
      } else if (escaped == 'x' &&
                 parse_hex_byte(rest.substr(i + 1, 2), value)) {
        text.push_back(static_cast<char>(value));
        i += 2;
      } else {
        text.push_back(escaped);
      }
    }
    if (i >= rest.size()) return fail("unterminated text");
    rest.remove_prefix(i + 1);
    if (!rest.empty() && rest.front() == '/') {
      const std::size_t end = rest.find_first_of(" \t");
      unsigned width = 0;
      if (!parse_number(rest.substr(1, end == rest.npos ? rest.npos : end - 1),
                        width)) {
        return fail("bad text width");
      }
      rest.remove_prefix(end == rest.npos ? rest.size() : end);
      const bytes padded = padded_text(text, width);
      out.insert(out.end(), padded.begin(), padded.end());
    } else {
      out.insert(out.end(), text.begin(), text.end());
    }
    return true;
  }

  bool parse_word(std::string_view word, bytes& out) {
    if (word.starts_with("patch:")) {
      unsigned values[3] = {};
      std::string_view rest = word.substr(6);
      for (unsigned& value : values) {
        const std::size_t colon = rest.find(':');
        if (!parse_number(rest.substr(0, colon), value) || value > 255) {
          return fail("bad patch entry " + std::string(word));
        }
        rest = colon == rest.npos ? std::string_view() : rest.substr(colon + 1);
      }
      const bytes entry = patch_entry(static_cast<std::uint8_t>(values[0]),
                                      static_cast<std::uint8_t>(values[1]),
                                      static_cast<std::uint8_t>(values[2]));
      out.insert(out.end(), entry.begin(), entry.end());
      return true;
    }
    if (word.starts_with("timbre:")) {
      std::string name(word.substr(7));
      for (char& c : name) {
        if (c == '_') c = ' ';
      }
      const bytes params = timbre_parameters(name);
      out.insert(out.end(), params.begin(), params.end());
      return true;
    }
    std::uint8_t value = 0;
    const std::size_t star = word.find('*');
    unsigned count = 1;
    if (!parse_hex_byte(word.substr(0, star), value) ||
        (star != word.npos && !parse_number(word.substr(star + 1), count))) {
      return fail("bad item " + std::string(word));
    }
    out.insert(out.end(), count, value);
    return true;
  }

  bool parse_items(std::string_view rest, bytes& out) {
    for (;;) {
      const std::size_t start = rest.find_first_not_of(" \t");
      if (start == rest.npos || rest[start] == '#') return true;
      rest.remove_prefix(start);
      if (rest.front() == '"') {
        if (!parse_text(rest, out)) return false;
        continue;
      }
      const std::size_t end = rest.find_first_of(" \t");
      if (!parse_word(rest.substr(0, end), out)) return false;
      rest.remove_prefix(end == rest.npos ? rest.size() : end);
    }
  }
};

struct directive {
  std::string kind;
  bytes items;
};

}  // namespace

std::optional<bytes> compile_script(std::string_view script,
                                    std::string& error) {
  script_parser parser{error};
  std::vector<directive> directives;
  while (!script.empty()) {
    const std::size_t end = script.find('\n');
    std::string_view line = script.substr(0, end);
    script.remove_prefix(end == script.npos ? script.size() : end + 1);
    ++parser.line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    const std::size_t start = line.find_first_not_of(" \t");
    if (start == line.npos || line[start] == '#') continue;
    if (start > 0) {
      if (directives.empty()) {
        parser.fail("continuation without a directive");
        return std::nullopt;
      }
      if (!parser.parse_items(line, directives.back().items)) {
        return std::nullopt;
      }
      continue;
    }
    const std::size_t word_end = line.find_first_of(" \t");
    directive next{std::string(line.substr(0, word_end)), {}};
    if (next.kind != "dt1" && next.kind != "dt1-wrong-checksum" &&
        next.kind != "raw") {
      parser.fail("unknown directive " + next.kind);
      return std::nullopt;
    }
    if (word_end != line.npos &&
        !parser.parse_items(line.substr(word_end), next.items)) {
      return std::nullopt;
    }
    if (next.kind != "raw" && next.items.size() < 3) {
      parser.fail("dt1 needs a three-byte address");
      return std::nullopt;
    }
    directives.push_back(std::move(next));
  }

  bytes dump;
  for (const directive& d : directives) {
    if (d.kind == "raw") {
      dump.insert(dump.end(), d.items.begin(), d.items.end());
      continue;
    }
    const address where = {d.items[0], d.items[1], d.items[2]};
    bytes message =
        dt1_message(where, std::span<const std::uint8_t>(d.items).subspan(3));
    if (d.kind == "dt1-wrong-checksum") {
      std::uint8_t& checksum = message[message.size() - 2];
      checksum = static_cast<std::uint8_t>((checksum + 1) % 128);
    }
    dump.insert(dump.end(), message.begin(), message.end());
  }
  return dump;
}

}  // namespace velqora::dump_builder
