/*
 * Turns script directives into XMIDI bytes in two stages: open, add and add_bytes collect options
 * and event bytes per song, and finish wraps them in IFF chunks. The last entry of songs_ is the
 * current song, so timbres, events and loose bytes go to whichever song directive came last. Chunk
 * headers are written only in finish, from the inside out, because a default length needs the
 * finished data. A length or count given in the script replaces the computed number but never
 * changes the bytes that follow it.
 */
#include "xmi_script.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "midi_file_script.h"

namespace velqora::dump_builder {
namespace {

// ID <length> <data> and the pad byte an odd size needs; the length as given
// when the script names one.
void append_chunk(bytes& out, std::string_view id,
                  std::span<const std::uint8_t> data,
                  std::optional<std::uint32_t> length = std::nullopt) {
  out.insert(out.end(), id.begin(), id.end());
  append_big_endian(out,
                    length.value_or(static_cast<std::uint32_t>(data.size())));
  append(out, data);
  // The pad follows the real size, not the stated length, and is not counted in it: 3 bytes with
  // length 100 are written as length 100, the 3 bytes and one 0.
  if (data.size() % 2 == 1) out.push_back(0);
}

// An interval as Miles writes one: bytes of 127, then the rest if any.
void append_interval(bytes& out, std::uint32_t interval) {
  // An interval of 300 becomes 127, 127, 46, and 0 writes nothing, so the event falls at the same
  // time as the one before. Each byte stays below 0x80 and cannot be taken for a status byte.
  for (; interval >= 127; interval -= 127) out.push_back(127);
  if (interval > 0) out.push_back(static_cast<std::uint8_t>(interval));
}

bool number_option(const directive& d, const std::string& name,
                   std::optional<std::uint32_t>& value, std::string& error) {
  const auto found = d.options.find(name);
  // An absent option is no fault: the value stays empty, which later tells finish to compute the
  // number itself.
  if (found == d.options.end()) return true;
  std::uint32_t number = 0;
  if (!parse_number(found->second, number)) {
    return fail_at(d.line, "bad option " + name + "=" + found->second, error);
  }
  value = number;
  return true;
}

}  // namespace

std::optional<xmi_script> xmi_script::open(const directive& d,
                                           std::string& error) {
  xmi_script file;
  file.line_ = d.line;
  file.directory_ = d.arguments[0] == "xdir";
  if (!file.directory_ && d.arguments[0] != "bare") {
    fail_at(d.line, "xmi needs xdir or bare", error);
    return std::nullopt;
  }
  if (!number_option(d, "form", file.form_length_, error) ||
      !number_option(d, "cat", file.catalog_length_, error) ||
      !number_option(d, "songs", file.song_count_, error)) {
    return std::nullopt;
  }
  if (!file.directory_ && !d.options.empty()) {
    fail_at(d.line,
            "a bare xmi has no XDIR or CAT chunk to give form=, cat= "
            "or songs= to",
            error);
    return std::nullopt;
  }
  return file;
}

bool xmi_script::add(const directive& d, std::string& error) {
  if (d.kind == "song") {
    if (!directory_ && !songs_.empty()) {
      return fail_at(d.line, "a bare xmi holds one song", error);
    }
    song next;
    next.length = d.length;
    if (!number_option(d, "events", next.events_length, error)) return false;
    songs_.push_back(std::move(next));
    return true;
  }
  if (songs_.empty()) return fail_at(d.line, d.kind + " needs a song", error);
  if (d.kind == "timb") {
    // Timbres are kept apart from the events, so a timb directive given after some events still
    // lands ahead of the EVNT chunk.
    append_chunk(songs_.back().timbres, "TIMB", d.items);
    return true;
  }
  return add_event(d, error);
}

bool xmi_script::add_bytes(const directive&, std::span<const std::uint8_t> part,
                           std::string&) {
  append(songs_.empty() ? after_ : songs_.back().events, part);
  return true;
}

bool xmi_script::add_event(const directive& d, std::string& error) {
  static constexpr std::string_view events[] = {
      "delta", "sysex",        "sysex-dt1", "packet",   "escape-dt1",
      "meta",  "end-of-track", "note",      "miles-dt1"};
  if (std::find(std::begin(events), std::end(events), d.kind) ==
      std::end(events)) {
    return fail_at(d.line, d.kind + " has no place in an xmi section", error);
  }
  if (!d.splits.empty()) {
    return fail_at(d.line, "an xmi has no continuation packets to cut into",
                   error);
  }
  std::uint32_t interval = 0;
  if (!parse_number(d.arguments[0], interval)) {
    return fail_at(d.line, "bad interval " + d.arguments[0], error);
  }
  bytes& out = songs_.back().events;
  append_interval(out, interval);
  if (d.kind == "note") {
    std::uint32_t duration = 0;
    if (!parse_number(d.arguments[1], duration)) {
      return fail_at(d.line, "bad duration " + d.arguments[1], error);
    }
    append(out, d.items);
    // The duration comes right after the note's own bytes, since an XMIDI note carries its length
    // instead of relying on a later note-off.
    append(out, variable_length(duration));
  } else if (d.kind != "miles-dt1") {
    return append_event_body(out, d, error);
  } else {
    // miles-dt1: the three address controllers, a data controller a byte
    // but the last, then the final data controller with the last byte, as
    // the driver takes them, all on channel 1 and at the interval of the
    // first.
    std::uint32_t queue = 0;
    if (!parse_number(d.arguments[1], queue) || queue < 1 || queue > 3) {
      return fail_at(d.line, "miles-dt1 needs a QUEUE of 1, 2 or 3", error);
    }
    // Each queue has five controllers in a row: queue 1 uses 32 to 36, queue 2 uses 37 to 41,
    // queue 3 uses 42 to 46.
    const auto first = static_cast<std::uint8_t>(32 + 5 * (queue - 1));
    auto control = [&out](std::uint8_t number, std::uint8_t value) {
      append(out, bytes{0xB0, number, value});
    };
    for (std::uint8_t i = 0; i < 3; ++i) control(first + i, d.items[i]);
    // With three address bytes and data 10, 20, 30, the loop sends 10 and 20, and 30 goes to the
    // final controller. A single data byte skips the loop and is sent as the final one.
    for (std::size_t i = 3; i + 1 < d.items.size(); ++i) {
      control(first + 3, d.items[i]);
    }
    if (d.items.size() > 3) control(first + 4, d.items.back());
  }
  return true;
}

std::optional<bytes> xmi_script::finish(std::string& error) const {
  if (!directory_ && songs_.empty()) {
    fail_at(line_, "a bare xmi needs its song", error);
    return std::nullopt;
  }
  bytes forms;
  for (const song& s : songs_) {
    bytes body = {'X', 'M', 'I', 'D'};
    append(body, s.timbres);
    append_chunk(body, "EVNT", s.events, s.events_length);
    // By default the FORM length counts the type name and the padded chunks inside: 3 event bytes
    // and no timbres give 4 + 8 + 3 + 1 = 16.
    append_chunk(forms, "FORM", body, s.length);
  }
  bytes out;
  if (directory_) {
    const auto count =
        song_count_.value_or(static_cast<std::uint32_t>(songs_.size()));
    bytes directory = {'X', 'D', 'I', 'R'};
    // The count is stored low byte first, unlike the big-endian chunk lengths, and only its low 16
    // bits are kept: 300 is written as 2C 01.
    append_chunk(directory, "INFO",
                 bytes{static_cast<std::uint8_t>(count),
                       static_cast<std::uint8_t>(count >> 8)});
    append_chunk(out, "FORM", directory, form_length_);
    bytes catalog = {'X', 'M', 'I', 'D'};
    append(catalog, forms);
    append_chunk(out, "CAT ", catalog, catalog_length_);
  } else {
    out = std::move(forms);
  }
  append(out, after_);
  return out;
}

}  // namespace velqora::dump_builder
