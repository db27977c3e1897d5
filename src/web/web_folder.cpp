#include "web/web_folder.h"

#include <algorithm>
#include <cstring>

#include "writers/json_text.h"

namespace velqora::web {
namespace {

// Reads the request's fields in order; any field past its end, or a part of
// a file not listed, makes it malformed.
class request_reader {
 public:
  explicit request_reader(byte_span bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }

  std::uint64_t number(std::size_t width) {
    const byte_span field = take(width);
    std::uint64_t value = 0;
    for (std::size_t i = field.size(); i > 0; --i) {
      value = value << 8 | field[i - 1];
    }
    return value;
  }

  byte_span counted() {
    const std::uint64_t size = number(4);
    return take(static_cast<std::size_t>(size));
  }

 private:
  byte_span take(std::size_t size) {
    if (!ok_ || size > bytes_.size()) {
      ok_ = false;
      return {};
    }
    const byte_span field = bytes_.first(size);
    bytes_ = bytes_.subspan(size);
    return field;
  }

  byte_span bytes_;
  bool ok_ = true;
};

}  // namespace

std::optional<folder_request> parse_request(byte_span bytes) {
  request_reader reader(bytes);
  folder_request request;
  const auto text = [](byte_span field) {
    return std::string(field.begin(), field.end());
  };
  request.folder = text(reader.counted());
  const std::uint64_t file_count = reader.number(4);
  for (std::uint64_t k = 0; k < file_count && reader.ok(); ++k) {
    folder_request::listed_file file;
    file.name = text(reader.counted());
    file.size = reader.number(8);
    request.files.push_back(std::move(file));
  }
  const std::uint64_t part_count = reader.number(4);
  for (std::uint64_t k = 0; k < part_count && reader.ok(); ++k) {
    folder_request::part part;
    part.file = static_cast<std::size_t>(reader.number(4));
    part.offset = reader.number(8);
    part.bytes = reader.counted();
    if (part.file >= request.files.size()) return std::nullopt;
    request.parts.push_back(part);
  }
  if (!reader.ok()) return std::nullopt;
  return request;
}

page_files::page_files(const folder_request& request, bool for_songs)
    : request_(request), for_songs_(for_songs) {
  for (const auto& file : request.files) names_.push_back(file.name);
  // Sorted as the command line sorts its listing, so that both find the
  // same file when two names differ only in case.
  std::sort(names_.begin(), names_.end());
}

std::optional<std::uint64_t> page_files::size(std::string_view name) {
  const auto file = listed(name);
  if (!file) return std::nullopt;
  return request_.files[*file].size;
}

std::optional<std::size_t> page_files::read(std::string_view name,
                                            std::uint64_t offset,
                                            std::span<std::uint8_t> into) {
  const auto file = listed(name);
  if (!file) return std::nullopt;
  const std::uint64_t file_size = request_.files[*file].size;
  if (offset >= file_size) return 0;
  const std::uint64_t end =
      offset + std::min<std::uint64_t>(into.size(), file_size - offset);
  for (std::uint64_t at = offset; at < end;) {
    const byte_span held = held_from(*file, at);
    if (held.empty()) {
      const std::uint64_t wanted = std::max(end - at, min_request);
      const missing_part part{*file, at, std::min(wanted, file_size - at)};
      // One part a file a call: what a reader asks of a file after a
      // read of it failed follows from bytes it did not have. Parts of
      // several files are asked at once: a survey of a folder reads the
      // head of every file.
      const bool asked = std::any_of(
          missing_.begin(), missing_.end(), [&](const missing_part& m) {
            return m.file == part.file &&
                   (!for_songs_ || (m.offset <= at && at < m.offset + m.size));
          });
      if (!asked) missing_.push_back(part);
      return std::nullopt;
    }
    const std::size_t count = static_cast<std::size_t>(
        std::min<std::uint64_t>(held.size(), end - at));
    std::memcpy(into.data() + (at - offset), held.data(), count);
    at += count;
  }
  return static_cast<std::size_t>(end - offset);
}

std::optional<std::size_t> page_files::listed(std::string_view name) const {
  for (std::size_t k = 0; k < request_.files.size(); ++k) {
    if (request_.files[k].name == name) return k;
  }
  return std::nullopt;
}

byte_span page_files::held_from(std::size_t file, std::uint64_t offset) const {
  for (const auto& part : request_.parts) {
    if (part.file == file && part.offset <= offset &&
        offset - part.offset < part.bytes.size()) {
      return part.bytes.subspan(static_cast<std::size_t>(offset - part.offset));
    }
  }
  return {};
}

// What the core needs first: the parts of files the page is to read.
std::string need_json(const folder_request& request,
                      const std::vector<missing_part>& missing, bool survey) {
  std::string json = "{\"status\":\"need\",\"survey\":";
  json += survey ? "true" : "false";
  json += ",\"parts\":[";
  bool first = true;
  for (const missing_part& part : missing) {
    if (!first) json += ',';
    first = false;
    json += "{\"index\":" + std::to_string(part.file) + ",\"file\":";
    append_json_string(json, request.files[part.file].name);
    json += ",\"offset\":" + std::to_string(part.offset);
    json += ",\"size\":" + std::to_string(part.size) + "}";
  }
  json += "]}";
  return json;
}

}  // namespace velqora::web
