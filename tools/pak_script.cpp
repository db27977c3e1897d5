/*
 * Builds a PAK archive: an index of offsets and names, followed by the members' contents. open
 * settles the byte order and how the index ends, add files each directive under the latest member
 * without compiling it, and finish compiles the members, since the offsets depend on their sizes.
 * A fault inside a member's content therefore shows up in finish, not in add.
 */
#include "pak_script.h"

#include <limits>
#include <string_view>
#include <utility>

namespace velqora::dump_builder {
namespace {

constexpr std::size_t offset_size = 4;

}  // namespace

std::optional<pak_script> pak_script::open(const directive& pak,
                                           std::string& error) {
  pak_script archive;
  archive.line_ = pak.line;
  archive.big_endian_ = pak.options.contains("big-endian");
  const auto end = pak.options.find("end");
  if (end != pak.options.end()) {
    constexpr std::pair<std::string_view, ending> endings[] = {
        {"zero", ending::zero},
        {"size", ending::size},
        {"name", ending::name},
        {"first", ending::first}};
    bool known = false;
    for (const auto& [word, form] : endings) {
      if (end->second == word) {
        archive.ending_ = form;
        known = true;
      }
    }
    if (!known) {
      fail_at(pak.line, "end= needs zero, size, name or first", error);
      return std::nullopt;
    }
  }
  return archive;
}

bool pak_script::add(const directive& d, std::string& error) {
  if (d.kind == "pak") {
    return fail_at(d.line,
                   "a pak runs to the end of its file: it holds no other pak",
                   error);
  }
  if (d.kind == "member") {
    member next;
    next.name = d.arguments[0];
    // A given offset changes only the index entry; the content stays where its order puts it.
    const auto offset = d.options.find("offset");
    if (offset != d.options.end()) {
      std::uint32_t value = 0;
      if (!parse_number(offset->second, value)) {
        return fail_at(d.line, "bad option offset=" + offset->second, error);
      }
      next.offset = value;
    }
    members_.push_back(std::move(next));
    return true;
  }
  if (members_.empty()) {
    return fail_at(d.line, d.kind + " needs a member", error);
  }
  members_.back().content.push_back(d);
  return true;
}

std::optional<bytes> pak_script::finish(std::string& error) const {
  std::vector<bytes> contents;
  std::uint64_t index_size = 0;
  for (const member& m : members_) {
    auto content = compile_directives(m.content, error);
    if (!content) return std::nullopt;
    contents.push_back(std::move(*content));
    // An entry is the offset, the name and a zero byte. One member with a 5-letter name takes 10
    // bytes, so its content starts at 14 with the endings zero and size, at 15 with name and at 10
    // with first.
    index_size += offset_size + m.name.size() + 1;
  }
  // zero and size: four bytes; name: the file's size and an empty name;
  // first: none, the index reaches the first member.
  index_size += ending_ == ending::first  ? 0
                : ending_ == ending::name ? offset_size + 1
                                          : offset_size;
  // The sum is kept in 64 bits so that the limit is tested before append_offset narrows the values
  // to 32.
  std::uint64_t file_size = index_size;
  for (const bytes& content : contents) file_size += content.size();
  if (file_size > std::numeric_limits<std::uint32_t>::max()) {
    fail_at(line_, "a pak takes offsets of 32 bits: it holds up to 4 GiB",
            error);
    return std::nullopt;
  }
  bytes out;
  const auto append_offset = [&](std::uint64_t value) {
    const auto narrow = static_cast<std::uint32_t>(value);
    if (big_endian_) {
      append_big_endian(out, narrow);
    } else {
      append_little_endian(out, narrow);
    }
  };
  std::uint64_t at = index_size;
  for (std::size_t i = 0; i < members_.size(); ++i) {
    append_offset(members_[i].offset.value_or(at));
    append_text(out, members_[i].name);
    out.push_back(0);
    // This advances by the real size even when the member has a stored offset, so the members
    // after it still get their true places.
    at += contents[i].size();
  }
  // What is written for the ending must match the bytes added to index_size above, or every
  // computed offset is off.
  if (ending_ == ending::zero) append_offset(0);
  if (ending_ == ending::size || ending_ == ending::name) {
    append_offset(file_size);
  }
  if (ending_ == ending::name) out.push_back(0);
  for (const bytes& content : contents) append(out, content);
  return out;
}

}  // namespace velqora::dump_builder
