/*
 * Gathers the chunks and events of a script in memory and writes them as a Standard MIDI File,
 * wrapped in RIFF when the section is rmi. open comes first and fixes the header values; add and
 * add_bytes then append to the last entry of chunks_, so directive order is file order; finish
 * only reads that state. Chunk sizes are worked out in finish, but a size the script names is
 * written instead, even when it disagrees with the bytes that follow.
 */
#include "midi_file_script.h"

#include <algorithm>

namespace velqora::dump_builder {
namespace {

constexpr std::array<char, 4> track_type = {'M', 'T', 'r', 'k'};

// STATUS <length> <bytes>, the length as given when the script names one.
void append_packet(bytes& out, std::uint8_t status,
                   std::span<const std::uint8_t> payload,
                   std::optional<std::uint32_t> length) {
  out.push_back(status);
  // A named length changes only this field; the payload still goes out whole. With none, a payload
  // of 200 bytes gets the field 81 48.
  append(out, variable_length(
                  length.value_or(static_cast<std::uint32_t>(payload.size()))));
  append(out, payload);
}

}  // namespace

std::optional<midi_file_script> midi_file_script::open(const directive& smf,
                                                       std::string& error) {
  midi_file_script file;
  // Both values are stored in two header bytes, hence the limit of 0xFFFF. The directive must
  // already hold two arguments.
  if (!parse_number(smf.arguments[0], file.format_) || file.format_ > 0xFFFF ||
      !parse_number(smf.arguments[1], file.division_) ||
      file.division_ > 0xFFFF) {
    fail_at(smf.line, "smf needs FORMAT DIVISION as numbers up to 65535",
            error);
    return std::nullopt;
  }
  if (smf.kind == "rmi") {
    riff riff;
    // An option not called riff lands in data_size, so this loop relies on the parser to let
    // through only riff and data.
    for (const auto& [name, value] : smf.options) {
      std::uint32_t number = 0;
      if (!parse_number(value, number)) {
        fail_at(smf.line, "rmi needs riff=N and data=N as numbers", error);
        return std::nullopt;
      }
      (name == "riff" ? riff.size : riff.data_size) = number;
    }
    // A set riff_ is what makes add accept riff-chunk and finish write the RIFF wrapping.
    file.riff_ = std::move(riff);
  }
  file.tracks_ = smf.tracks;
  file.header_length_ = smf.length;
  file.extra_header_ = smf.items;
  return file;
}

bool midi_file_script::add(const directive& d, std::string& error) {
  if (d.kind == "riff-chunk") {
    if (!riff_ || d.arguments[0].size() != 4) {
      return fail_at(d.line,
                     "riff-chunk needs an rmi section and a 4-character id",
                     error);
    }
    // chunks_ is still empty until the first track or chunk directive, so a riff-chunk given
    // earlier goes before the data chunk and a later one after it.
    riff_chunk c{{}, d.length, d.items, chunks_.empty()};
    std::copy_n(d.arguments[0].begin(), 4, c.id.begin());
    riff_->chunks.push_back(std::move(c));
    return true;
  }
  if (d.kind == "track" || d.kind == "chunk") {
    chunk next{track_type, d.length, {}};
    if (d.kind == "chunk") {
      if (d.arguments[0].size() != 4) {
        return fail_at(d.line, "a chunk type has 4 characters", error);
      }
      std::copy_n(d.arguments[0].begin(), 4, next.type.begin());
      next.body = d.items;
    }
    chunks_.push_back(std::move(next));
    return true;
  }
  // add_event takes chunks_.back(), which needs at least one chunk.
  if (chunks_.empty()) return fail_at(d.line, d.kind + " needs a track", error);
  return add_event(d, error);
}

bool midi_file_script::add_bytes(const directive& d,
                                 std::span<const std::uint8_t> part,
                                 std::string& error) {
  if (chunks_.empty()) return fail_at(d.line, d.kind + " needs a track", error);
  append(chunks_.back().body, part);
  return true;
}

bool midi_file_script::add_event(const directive& d, std::string& error) {
  std::uint32_t delta = 0;
  if (!parse_number(d.arguments[0], delta)) {
    return fail_at(d.line, "bad delta time " + d.arguments[0], error);
  }
  bytes& out = chunks_.back().body;
  // The time goes in before the body is checked, so after a false return the chunk can end in a
  // time without an event and the caller has to give up the file.
  append(out, variable_length(delta));
  return append_event_body(out, d, error);
}

bool append_event_body(bytes& out, const directive& d, std::string& error) {
  if (d.kind == "delta") {
    append(out, d.items);
  } else if (d.kind == "end-of-track") {
    append(out, bytes{0xFF, 0x2F, 0x00});
  } else if (d.kind == "meta") {
    std::uint8_t type = 0;
    if (!parse_hex_byte(d.arguments[1], type)) {
      return fail_at(d.line, "bad meta type " + d.arguments[1], error);
    }
    out.push_back(0xFF);
    append_packet(out, type, d.items, d.length);
  } else if (d.kind == "packet") {
    append_packet(out, 0xF7, d.items, d.length);
  } else if (d.kind == "escape-dt1") {
    // The escape form carries the message whole, leading F0 included, while sysex-dt1 below drops
    // that byte because the status supplies it.
    append_packet(out, 0xF7, dt1_of(d), d.length);
  } else {
    // sysex or sysex-dt1: F0 and the bytes after it, cut at the splits into
    // continuation packets.
    bytes payload = d.items;
    std::size_t shift = 0;
    if (d.kind == "sysex-dt1") {
      payload = dt1_of(d);
      payload.erase(payload.begin());
      // Splits of a sysex-dt1 count from the address, so a split at 3 cuts the payload at 7.
      shift = 4;  // 41 10 16 12 stand before the address
    }
    const std::span<const std::uint8_t> all(payload);
    std::size_t from = 0;
    std::uint8_t status = 0xF0;
    // A given length is the F0 event's.
    auto length = [&d, &status] {
      return status == 0xF0 ? d.length : std::nullopt;
    };
    // Ten bytes split at 4 and 7 give F0 with bytes 0 to 3, then F7 with 4 to 6 and F7 with 7 to
    // 9, each F7 after its own delta time. Splits must ascend and stay within the payload, or at -
    // from wraps around.
    for (const split_point& split : d.splits) {
      const std::size_t at = split.at + shift;
      append_packet(out, status, all.subspan(from, at - from), length());
      append(out, variable_length(split.delta));
      status = 0xF7;
      from = at;
    }
    append_packet(out, status, all.subspan(from), length());
  }
  return true;
}

bytes midi_file_script::finish() const {
  const bytes song = finish_song();
  if (!riff_) return song;
  // A chunk of odd size is padded.
  const auto append_chunk = [](bytes& out, const std::array<char, 4>& id,
                               std::span<const std::uint8_t> body,
                               std::optional<std::uint32_t> size) {
    append_text(out, std::string_view(id.data(), id.size()));
    append_little_endian(
        out, size.value_or(static_cast<std::uint32_t>(body.size())));
    append(out, body);
    // The pad byte is left out of the size field: a body of 5 bytes states 5 and takes up 6.
    if (body.size() % 2 == 1) out.push_back(0);
  };
  bytes chunks = {'R', 'M', 'I', 'D'};
  for (const riff_chunk& c : riff_->chunks) {
    if (c.before_data) append_chunk(chunks, c.id, c.body, c.size);
  }
  append_chunk(chunks, {'d', 'a', 't', 'a'}, song, riff_->data_size);
  for (const riff_chunk& c : riff_->chunks) {
    if (!c.before_data) append_chunk(chunks, c.id, c.body, c.size);
  }
  bytes out;
  // RMID is part of this body and so counts in the RIFF size. The pieces inside are already even,
  // so no pad is added here.
  append_chunk(out, {'R', 'I', 'F', 'F'}, chunks, riff_->size);
  return out;
}

bytes midi_file_script::finish_song() const {
  bytes out = {'M', 'T', 'h', 'd'};
  // Format, track count and division take 6 bytes; two extra header bytes make the length 8.
  append_big_endian(out,
                    header_length_.value_or(
                        6 + static_cast<std::uint32_t>(extra_header_.size())),
                    4);
  // Chunks of other types are written below but not counted as tracks.
  const auto tracks =
      std::count_if(chunks_.begin(), chunks_.end(),
                    [](const chunk& c) { return c.type == track_type; });
  append_big_endian(out, format_, 2);
  append_big_endian(out, tracks_.value_or(static_cast<std::uint32_t>(tracks)),
                    2);
  append_big_endian(out, division_, 2);
  append(out, extra_header_);
  for (const chunk& c : chunks_) {
    append_text(out, std::string_view(c.type.data(), c.type.size()));
    append_big_endian(
        out, c.length.value_or(static_cast<std::uint32_t>(c.body.size())), 4);
    append(out, c.body);
  }
  return out;
}

}  // namespace velqora::dump_builder
