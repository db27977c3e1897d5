/*
 * Turns the text of a script into a list of directives, guided by a table that says what each kind
 * takes. parse_script goes line by line: an unindented line starts a directive, whose arguments,
 * options and items are read in that order, and an indented line adds items to the directive
 * before it. The first fault stops the parse and is reported with its line number. The remaining
 * functions serve the code that uses the directives: they read numbers, build loose messages,
 * store parts that may be given once and word the faults.
 */
#include "script_parser.h"

#include <charconv>

namespace velqora::dump_builder {
namespace {

// What a directive takes: the argument words its usage names, the options it
// allows, whether items follow, and how many items its own line must hold.
struct shape {
  std::string_view kind;
  std::string_view usage;  // one word per argument
  // Whether "length=N" is allowed. This and "tracks=N" are read as numbers into fields of their
  // own, unlike the words in `options`, which are kept as text.
  bool length = false;
  bool tracks = false;
  // If false, a word left over after the arguments and options is a fault.
  bool items = true;
  // Whether a "|" word may split the items.
  bool splits = false;
  // The fewest items on the directive's own line. dt1_of reads three items without a check, so the
  // kinds passed to it need 3 here.
  std::size_t address = 0;
  // Other options, one word each: a flag "ascii" or a valued "dict=".
  std::string_view options = {};
};

// The values follow the order of the fields above. The order of the rows matters as well: those
// from "game" to the end are what is_game_directive accepts, so a new row belongs on the right
// side of that one. Argument words such as "upper|lower" only tell how many words to read and what
// the fault message says; the values are not checked here.
constexpr shape shapes[] = {
    {"raw", ""},
    {"dt1", "", false, false, true, false, 3},
    {"dt1-wrong-checksum", "", false, false, true, false, 3},
    {"smf", "FORMAT DIVISION", true, true},
    {"track", "", true, false, false},
    {"chunk", "TYPE", true},
    {"delta", "DELTA"},
    {"sysex", "DELTA", true, false, true, true},
    {"sysex-dt1", "DELTA", true, false, true, true, 3},
    {"packet", "DELTA", true},
    {"escape-dt1", "DELTA", true, false, true, false, 3},
    {"meta", "DELTA TYPE", true},
    {"end-of-track", "DELTA", false, false, false},
    {"sierra", "header|no-header", false, false, false},
    {"after-text", ""},
    {"before-text", ""},
    {"goodbye-text", ""},
    {"settings", ""},
    {"patches", "1-48|49-96"},
    {"timbres", ""},
    {"rhythm", ""},
    {"partial-reserve", ""},
    // RIFF MIDI: an smf inside a RIFF RMID file.
    {"rmi", "FORMAT DIVISION", true, true, true, false, 0, "riff= data="},
    {"riff-chunk", "TYPE", true},
    // Miles XMIDI; the smf event directives take an interval for a delta.
    {"xmi", "xdir|bare", false, false, false, false, 0, "form= cat= songs="},
    {"song", "", true, false, false, false, 0, "events="},
    {"timb", ""},
    {"note", "INTERVAL DURATION"},
    {"miles-dt1", "INTERVAL QUEUE", false, false, true, false, 3},
    // Cakewalk work files.
    {"wrk", "", false, false, false, false, 0, "version= unended"},
    {"wrk-chunk", "ID", true},
    {"sysex-bank", "KIND BANK NAME", true, false, true, false, 0,
     "autosend port= size="},
    // Westwood PAK archives.
    {"pak", "", false, false, false, false, 0, "big-endian end="},
    {"member", "NAME", false, false, false, false, 0, "offset="},
    // Folders of file scripts (see compile_game_script).
    {"folder", "", false, false, false},
    {"file", "PATH", false, false, false},
    // Game folders (see compile_game_script).
    {"game", "GENERATION", false, false, false},
    {"patch-method", "METHOD", false, false, false, false, 0, "ascii dict="},
    {"patch-volume", "N", false, false, false},
    {"filler", "N", false, false, false, false, 0, "method="},
    {"method-number", "N", false, false, false},
    {"declared-size", "N", false, false, false},
    {"map-offset", "N", false, false, false},
    {"map-volume", "N", false, false, false},
    {"truncate", "FILE BYTES", false, false, false},
    {"bytes", "FILE"},
    {"external", "NAME", false, false, false, false, 0, "type= extra= only"},
    {"names", "upper|lower", false, false, false},
    {"layout", "classic|gm", true, false, false},
    {"tables", ""},
    {"stream", ""},
    {"stream-dt1", "", false, false, true, false, 3},
    {"stream-dat", "", false, false, true, false, 3},
    {"mt32drv", "SIZE", false, false, false, false, 0, "gap"},
    {"program-map", ""},
    // Sound resources of game folders (tools/sci_sound_script.h).
    {"sound", "NUMBER", false, false, false, false, 0,
     "layout= method= file= only"},
    {"sound-header", ""},
    {"sound-track", "DEVICE", false, false, false},
    {"sound-channel", ""},
    {"sound-events", ""},
    {"sounds", "COUNT", false, false, false, false, 0,
     "first= layout= method="},
};

// Has to move when a row is added or removed before "game"; the assertion below stops the build
// otherwise.
constexpr std::size_t first_game_shape = 36;
static_assert(shapes[first_game_shape].kind == "game");

// Whether `word` is one of the options of `s`: the name of a flag, or the
// name and "=" of a valued option.
bool takes_option(const shape& s, std::string_view word) {
  std::string_view rest = s.options;
  while (!rest.empty()) {
    const std::size_t end = rest.find(' ');
    const std::string_view option = rest.substr(0, end);
    rest.remove_prefix(end == rest.npos ? rest.size() : end + 1);
    // With "file= only" as options, "file=A" and "only" match, but "file" and "only=1" do not. A
    // word without a match is then read as an item.
    if (option.ends_with('=') ? word.starts_with(option) : word == option) {
      return true;
    }
  }
  return false;
}

const shape* find_shape(std::string_view kind) {
  for (const shape& s : shapes) {
    if (s.kind == kind) return &s;
  }
  return nullptr;
}

std::size_t word_count(std::string_view usage) {
  if (usage.empty()) return 0;
  std::size_t count = 1;
  // Counts spaces, so the words of a usage must be separated by exactly one: "FORMAT DIVISION"
  // gives 2.
  for (char c : usage) count += c == ' ' ? 1 : 0;
  return count;
}

// Cuts the next word off `rest`; empty at the end or at a comment.
std::string_view next_word(std::string_view& rest) {
  const std::size_t start = rest.find_first_not_of(" \t");
  // A # starts a comment at the beginning of a word only; inside a word it is an ordinary
  // character.
  if (start == rest.npos || rest[start] == '#') {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  const std::size_t end = rest.find_first_of(" \t");
  const std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end == rest.npos ? rest.size() : end);
  return word;
}

struct script_parser {
  // The string of parse_script's caller, so a fault set here needs no further passing on.
  std::string& error;
  std::size_t line_number = 0;

  bool fail(std::string_view why) {
    error = line_fault(line_number, why);
    return false;
  }

  // A quoted text starting at `rest`; consumes it and an optional /WIDTH.
  bool parse_text(std::string_view& rest, bytes& out) {
    std::string text;
    // Skips the opening quote.
    std::size_t i = 1;
    for (; i < rest.size() && rest[i] != '"'; ++i) {
      // A backslash at the very end of the line has nothing to escape. It is kept, and the text
      // then fails as unterminated.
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
    // `i` is at the closing quote. The next item may follow it without a space.
    rest.remove_prefix(i + 1);
    if (!rest.empty() && rest.front() == '/') {
      const std::size_t end = rest.find_first_of(" \t");
      std::uint32_t width = 0;
      // `end` counts the slash, hence the 1 taken off: in "/20 F7" it is 3, and two characters
      // from place 1 give "20".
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

  // A patch entry, timbre or voice item, which "*N" repeats like a byte.
  bool parse_named_item(std::string_view word, bytes& out) {
    // The last star counts, so a name may hold one if a repeat follows: "timbre:A*B*2" is the name
    // "A*B" twice.
    const std::size_t star = word.rfind('*');
    std::uint32_t count = 1;
    if (star != word.npos && !parse_number(word.substr(star + 1), count)) {
      return fail("bad item " + std::string(word));
    }
    const std::string_view item = word.substr(0, star);
    bytes one;
    auto name_of = [](std::string_view text) {
      // Items end at a blank, so a name writes its spaces as underscores: "Slow_Pad" becomes "Slow
      // Pad".
      std::string name(text);
      for (char& c : name) {
        if (c == '_') c = ' ';
      }
      return name;
    };
    if (item.starts_with("timbre:")) {
      one = timbre_parameters(name_of(item.substr(7)));
    } else if (item.starts_with("voice:")) {
      const std::string_view rest = item.substr(6);
      const std::size_t colon = rest.find(':');
      const auto voice =
          colon == rest.npos
              ? std::nullopt
              : voice_parameters(rest.substr(0, colon),
                                 name_of(rest.substr(colon + 1)));
      if (!voice) return fail("bad voice " + std::string(word));
      one = *voice;
    } else {
      // Only "patch:" is left, as parse_word lets no other prefix through.
      std::uint32_t values[3] = {};
      std::string_view rest = item.substr(6);
      for (std::uint32_t& value : values) {
        const std::size_t colon = rest.find(':');
        // A missing number is an empty text, which parse_number refuses, so "patch:1:2" fails at
        // its third value.
        if (!parse_number(rest.substr(0, colon), value) || value > 255) {
          return fail("bad patch entry " + std::string(word));
        }
        rest = colon == rest.npos ? std::string_view() : rest.substr(colon + 1);
      }
      one = patch_entry(static_cast<std::uint8_t>(values[0]),
                        static_cast<std::uint8_t>(values[1]),
                        static_cast<std::uint8_t>(values[2]));
    }
    // A count of 0 is allowed: the item is checked but adds nothing.
    for (std::uint32_t i = 0; i < count; ++i) {
      out.insert(out.end(), one.begin(), one.end());
    }
    return true;
  }

  bool parse_word(std::string_view word, const shape& s, directive& d) {
    if (word.starts_with("|")) {
      // The split is placed by the number of items read so far. After two bytes, "|30" records
      // place 2 with delta 30, and a bare "|" records delta 0. It adds no item itself.
      split_point split{d.items.size(), 0};
      if (!s.splits) return fail("a split | needs sysex or sysex-dt1");
      if (word.size() > 1 && !parse_number(word.substr(1), split.delta)) {
        return fail("bad split " + std::string(word));
      }
      d.splits.push_back(split);
      return true;
    }
    if (word.starts_with("patch:") || word.starts_with("timbre:") ||
        word.starts_with("voice:")) {
      return parse_named_item(word, d.items);
    }
    std::uint8_t value = 0;
    const std::size_t star = word.find('*');
    std::uint32_t count = 1;
    // A byte needs exactly two hex digits, while its count is decimal: "00*16" is sixteen zero
    // bytes, and "7" is a fault.
    if (!parse_hex_byte(word.substr(0, star), value) ||
        (star != word.npos && !parse_number(word.substr(star + 1), count))) {
      return fail("bad item " + std::string(word));
    }
    d.items.insert(d.items.end(), count, value);
    return true;
  }

  bool parse_items(std::string_view rest, const shape& s, directive& d) {
    for (;;) {
      const std::size_t start = rest.find_first_not_of(" \t");
      // Tested before `items`, so that a directive without items can still end in blanks or a
      // comment.
      if (start == rest.npos || rest[start] == '#') return true;
      if (!s.items) return fail(std::string(s.kind) + " takes no items");
      rest.remove_prefix(start);
      // Texts are read before the line is cut at blanks, since they may hold blanks and #
      // themselves. A quote in the middle of a word does not start one.
      if (rest.front() == '"') {
        if (!parse_text(rest, d.items)) return false;
        continue;
      }
      const std::size_t end = rest.find_first_of(" \t");
      if (!parse_word(rest.substr(0, end), s, d)) return false;
      rest.remove_prefix(end == rest.npos ? rest.size() : end);
    }
  }

  // The argument words, then the options, then the items of the line.
  bool parse_directive(std::string_view rest, const shape& s, directive& d) {
    for (std::size_t i = word_count(s.usage); i > 0; --i) {
      const std::string_view word = next_word(rest);
      // A quote here means the items have begun too early. Other words are taken as they are, so
      // an argument left out can swallow the first item.
      if (word.empty() || word.front() == '"') {
        return fail(std::string(s.kind) + " needs " + std::string(s.usage));
      }
      d.arguments.emplace_back(word);
    }
    for (;;) {
      // Looks ahead on a copy; `rest` moves on only once the word has proved to be an option. The
      // first other word ends the options, and anything after it is read as items.
      std::string_view after = rest;
      const std::string_view word = next_word(after);
      std::optional<std::uint32_t>* option = nullptr;
      if (s.length && word.starts_with("length=")) option = &d.length;
      if (s.tracks && word.starts_with("tracks=")) option = &d.tracks;
      if (option == nullptr && takes_option(s, word)) {
        const std::size_t equals = word.find('=');
        // A flag is stored with an empty value, so users test whether the key is there. When an
        // option is repeated, the last one wins.
        d.options[std::string(word.substr(0, equals))] =
            equals == word.npos ? std::string() : word.substr(equals + 1);
        rest = after;
        continue;
      }
      if (option == nullptr) break;
      std::uint32_t value = 0;
      if (!parse_number(word.substr(word.find('=') + 1), value)) {
        return fail("bad option " + std::string(word));
      }
      *option = value;
      rest = after;
    }
    if (!parse_items(rest, s, d)) return false;
    // Continuation lines are not read yet, so the address has to stand on the directive's own
    // line.
    if (d.items.size() < s.address) {
      return fail(std::string(s.kind) + " needs a three-byte address");
    }
    return true;
  }
};

}  // namespace

std::string line_fault(std::size_t line, std::string_view why) {
  return "line " + std::to_string(line) + ": " + std::string(why);
}

bool place_part(const directive& d, std::optional<bytes>& part, bytes content,
                std::size_t size, std::string& error) {
  // A `size` of 0 accepts content of whatever length. On either fault `part` keeps what it held.
  if (size != 0 && content.size() != size) {
    return fail_at(d.line,
                   d.kind + " needs " + std::to_string(size) + " bytes, not " +
                       std::to_string(content.size()),
                   error);
  }
  if (part) return fail_at(d.line, d.kind + " given twice", error);
  part = std::move(content);
  return true;
}

bool fail_at(std::size_t line, std::string_view why, std::string& error) {
  // The false result lets callers report and leave in one statement.
  error = line_fault(line, why);
  return false;
}

bool is_game_directive(std::string_view kind) {
  // Kinds that stand before "game" in the table are not found here, even ones that game set-ups
  // also use, such as "settings".
  for (std::size_t i = first_game_shape; i < std::size(shapes); ++i) {
    if (shapes[i].kind == kind) return true;
  }
  return false;
}

bytes loose_bytes(const directive& d) {
  if (d.kind == "raw") return d.items;
  // Whatever is not raw is built as a DT1 message, so callers should check is_loose first.
  bytes message = dt1_of(d);
  if (d.kind == "dt1-wrong-checksum") {
    // F7 closes the message and the checksum stands just before it. Modulo 128 keeps the changed
    // value a valid data byte: 127 becomes 0.
    std::uint8_t& checksum = message[message.size() - 2];
    checksum = static_cast<std::uint8_t>((checksum + 1) % 128);
  }
  return message;
}

bool is_loose(const directive& d) {
  return d.kind == "raw" || d.kind == "dt1" || d.kind == "dt1-wrong-checksum";
}

bytes dt1_of(const directive& d) {
  // Needs at least three items; the parser sees to that for kinds with `address` 3. With exactly
  // three the data is empty.
  const address where = {d.items[0], d.items[1], d.items[2]};
  return dt1_message(where, std::span<const std::uint8_t>(d.items).subspan(3));
}

bool parse_number(std::string_view text, std::uint32_t& value) {
  auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  // Decimal digits only, up to the last character: a sign, a blank, "0x" or a number past 32 bits
  // fails. `value` may have changed even so, as "12x" leaves 12 in it.
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

bool parse_hex_byte(std::string_view text, std::uint8_t& value) {
  // `value` is left alone on a fault here, unlike in parse_number.
  if (text.size() != 2) return false;
  unsigned v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + 2, v, 16);
  if (ec != std::errc() || end != text.data() + 2) return false;
  value = static_cast<std::uint8_t>(v);
  return true;
}

std::optional<std::vector<directive>> parse_script(std::string_view script,
                                                   std::string& error) {
  script_parser parser{error};
  std::vector<directive> directives;
  // The shape of the latest directive, which continuation lines are checked against. It points
  // into the constant table, so it stays valid as `directives` grows.
  const shape* last = nullptr;
  while (!script.empty()) {
    const std::size_t end = script.find('\n');
    std::string_view line = script.substr(0, end);
    script.remove_prefix(end == script.npos ? script.size() : end + 1);
    ++parser.line_number;
    // Accepts lines that end in CR LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    const std::size_t start = line.find_first_not_of(" \t");
    // Blank and comment lines do not end a directive; an indented line after them still continues
    // it.
    if (start == line.npos || line[start] == '#') continue;
    if (start > 0) {
      if (last == nullptr) {
        parser.fail("continuation without a directive");
        return std::nullopt;
      }
      // Reads items only, so a word like "length=5" on a continuation line is a bad item. back()
      // exists because `last` is set only by a directive that was then stored.
      if (!parser.parse_items(line, *last, directives.back())) {
        return std::nullopt;
      }
      continue;
    }
    const std::size_t word_end = line.find_first_of(" \t");
    directive next;
    next.line = parser.line_number;
    next.kind = line.substr(0, word_end);
    last = find_shape(next.kind);
    if (last == nullptr) {
      parser.fail("unknown directive " + next.kind);
      return std::nullopt;
    }
    // Keeps the blank before the first argument; next_word skips it.
    const std::string_view rest =
        word_end == line.npos ? std::string_view() : line.substr(word_end);
    if (!parser.parse_directive(rest, *last, next)) return std::nullopt;
    directives.push_back(std::move(next));
  }
  // A script with no directives gives an empty list, which is not a fault.
  return directives;
}

}  // namespace velqora::dump_builder
