/*
 * Builds a work file in two stages: add checks a directive and queues a chunk record, and finish
 * turns the queue into bytes. Lengths are worked out only in finish, because add_bytes may still
 * extend the last chunk's data after add has returned. A length or size named in the script is
 * written as given, even where it disagrees with the data. open sets the version and whether the
 * end chunk is written.
 */
#include "wrk_script.h"

#include <algorithm>

namespace velqora::dump_builder {
namespace {

// A decimal option of `d` up to `most`; `value` stays as it is when the
// option is not given.
bool number_option(const directive& d, const std::string& name,
                   std::uint32_t most, std::uint32_t& value,
                   std::string& error) {
  const auto found = d.options.find(name);
  if (found == d.options.end()) return true;
  if (!parse_number(found->second, value) || value > most) {
    return fail_at(
        d.line, name + "= needs a number up to " + std::to_string(most), error);
  }
  return true;
}

// MAJOR.MINOR, each a byte.
bool parse_version(std::string_view text, std::uint8_t& major,
                   std::uint8_t& minor) {
  const std::size_t dot = text.find('.');
  std::uint32_t high = 0;
  std::uint32_t low = 0;
  // The missing dot is tested first, since dot + 1 would wrap to 0 and parse the whole text. The
  // outputs are set only on success, so a bad version leaves them alone.
  if (dot == text.npos || !parse_number(text.substr(0, dot), high) ||
      !parse_number(text.substr(dot + 1), low) || high > 0xFF || low > 0xFF) {
    return false;
  }
  major = static_cast<std::uint8_t>(high);
  minor = static_cast<std::uint8_t>(low);
  return true;
}

}  // namespace

std::optional<wrk_script> wrk_script::open(const directive& d,
                                           std::string& error) {
  wrk_script script;
  const auto version = d.options.find("version");
  if (version != d.options.end() &&
      !parse_version(version->second, script.major_, script.minor_)) {
    fail_at(d.line, "version= needs MAJOR.MINOR, each a number up to 255",
            error);
    return std::nullopt;
  }
  script.ended_ = !d.options.contains("unended");
  return script;
}

bool wrk_script::add(const directive& d, std::string& error) {
  chunk next;
  next.length = d.length;
  std::uint32_t id = 0;
  if (d.kind == "wrk-chunk") {
    if (!parse_number(d.arguments[0], id) || id > 0xFF) {
      return fail_at(d.line, "wrk-chunk needs an ID up to 255", error);
    }
    next.id = static_cast<std::uint8_t>(id);
    next.data = d.items;
    chunks_.push_back(std::move(next));
    return true;
  }
  if (d.kind != "sysex-bank") {
    return fail_at(d.line, d.kind + " does not belong in a wrk file", error);
  }
  if (!parse_number(d.arguments[0], id) || (id != 6 && id != 20 && id != 44)) {
    return fail_at(d.line, "sysex-bank needs KIND 6, 20 or 44", error);
  }
  next.id = static_cast<std::uint8_t>(id);
  next.bank = true;
  // The bank number takes one byte in kind 6 and two in the others, and finish writes it at that
  // width.
  const std::uint32_t most_bank = id == 6 ? 0xFF : 0xFFFF;
  if (!parse_number(d.arguments[1], next.number) || next.number > most_bank) {
    return fail_at(d.line,
                   "sysex-bank " + d.arguments[0] + " needs a BANK up to " +
                       std::to_string(most_bank),
                   error);
  }
  // "-" leaves the name empty. Otherwise underscores stand for spaces, so "Lead_1" is stored as
  // "Lead 1".
  if (d.arguments[2] != "-") {
    next.name = d.arguments[2];
    std::replace(next.name.begin(), next.name.end(), '_', ' ');
  }
  if (next.name.size() > 0xFF) {
    return fail_at(d.line, "a bank name holds at most 255 bytes", error);
  }
  next.autosend = d.options.contains("autosend");
  if (id == 6 && d.options.contains("port")) {
    return fail_at(d.line, "port= needs a sysex-bank of kind 20 or 44", error);
  }
  // Kind 20 packs the port into the high four bits of the autosend byte, so 15 is its limit; port
  // 3 with autosend gives 3 * 16 + 1 = 49.
  if (!number_option(d, "port", id == 20 ? 15 : 0xFFFF, next.port, error)) {
    return false;
  }
  // number_option leaves 0 when the option is absent, so presence is tested here; size=0 then
  // stays distinct from no size.
  if (d.options.contains("size")) {
    std::uint32_t size = 0;
    if (!number_option(d, "size", id == 6 ? 0xFFFF : 0xFFFFFFFF, size, error)) {
      return false;
    }
    next.size = size;
  }
  next.data = d.items;
  chunks_.push_back(std::move(next));
  return true;
}

bool wrk_script::add_bytes(const directive&, std::span<const std::uint8_t> part,
                           std::string&) {
  append(chunks_.empty() ? lead_ : chunks_.back().data, part);
  return true;
}

std::optional<bytes> wrk_script::finish(std::string&) const {
  // The minor version comes before the major: 3.1 is written as 0x01, 0x03.
  bytes out = {'C', 'A', 'K', 'E', 'W', 'A', 'L', 'K', 0x1A, minor_, major_};
  append(out, lead_);
  for (const chunk& c : chunks_) {
    bytes body;
    if (c.bank) {
      const auto size =
          c.size.value_or(static_cast<std::uint32_t>(c.data.size()));
      const std::uint8_t autosend = c.autosend ? 1 : 0;
      if (c.id == 6) {
        append_little_endian(body, c.number, 1);
        append_little_endian(body, size, 2);
        body.push_back(autosend);
      } else if (c.id == 20) {
        append_little_endian(body, c.number, 2);
        append_little_endian(body, size, 4);
        body.push_back(static_cast<std::uint8_t>(c.port * 16 + autosend));
      } else {
        append_little_endian(body, c.number, 2);
        append_little_endian(body, size, 4);
        append_little_endian(body, c.port, 2);
        body.push_back(autosend);
      }
      body.push_back(static_cast<std::uint8_t>(c.name.size()));
      body.insert(body.end(), c.name.begin(), c.name.end());
    }
    append(body, c.data);
    out.push_back(c.id);
    // The default length covers the bank fields as well as the data. Kind 20 with a 4-byte name
    // and 10 data bytes gives 2 + 4 + 1 + 1 + 4 + 10 = 22.
    append_little_endian(
        out, c.length.value_or(static_cast<std::uint32_t>(body.size())), 4);
    append(out, body);
  }
  // The end chunk is its ID alone, with no length after it.
  if (ended_) out.push_back(0xFF);
  return out;
}

}  // namespace velqora::dump_builder
