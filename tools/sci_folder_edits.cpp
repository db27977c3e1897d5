/*
 * Records edits to a set of named files and carries them out once those files exist. add only
 * stores them; apply runs them by kind in a fixed order: lower-case names, loose patch copies,
 * given files, then cuts. Script order thus counts only within a kind, and names brought in by the
 * later steps keep the case they were given. Callers ask handles first, because add takes any kind
 * it does not test for as external.
 */
#include "sci_folder_edits.h"

#include <algorithm>
#include <cctype>

namespace velqora::dump_builder {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // tolower is undefined for negative values, which a plain char above 127 can be.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// The file of that name in any case, as a reader of a DOS folder finds it.
game_files::iterator find_file(game_files& files, std::string_view name) {
  return std::ranges::find_if(files, [&](const auto& file) {
    return lower(file.first) == lower(name);
  });
}

}  // namespace

bool folder_edits::handles(std::string_view kind) {
  return kind == "names" || kind == "external" || kind == "bytes" ||
         kind == "truncate";
}

bool folder_edits::add(const directive& d, std::string& error) {
  if (d.kind == "names") {
    if (d.arguments[0] != "upper" && d.arguments[0] != "lower") {
      return fail_at(d.line, "names needs upper or lower", error);
    }
    lower_case_ = d.arguments[0] == "lower";
  } else if (d.kind == "bytes") {
    extra_files_.emplace_back(d.arguments[0], d.items);
  } else if (d.kind == "truncate") {
    std::uint32_t size = 0;
    if (!parse_number(d.arguments[1], size)) {
      return fail_at(d.line, "truncate needs a size in bytes", error);
    }
    // The whole directive is kept because apply needs both its file name and its line for
    // messages.
    truncations_.emplace_back(d, size);
  } else {
    external_file file{d.line, d.arguments[0]};
    const auto type = d.options.find("type");
    if (type != d.options.end() && !parse_hex_byte(type->second, file.type)) {
      return fail_at(d.line, "type needs a hex byte such as 89", error);
    }
    const auto extra = d.options.find("extra");
    std::uint32_t count = 0;
    // The count has to fit the single header byte that apply writes it to.
    if (extra != d.options.end() &&
        (!parse_number(extra->second, count) || count > 255)) {
      return fail_at(d.line, "extra needs a count up to 255", error);
    }
    file.extra = static_cast<std::uint8_t>(count);
    // One external with only is enough to set this for the whole script.
    external_only_ = external_only_ || d.options.contains("only");
    externals_.push_back(std::move(file));
  }
  return true;
}

bool folder_edits::apply(game_files& files, const std::optional<bytes>& patch,
                         std::string& error) const {
  if (lower_case_) {
    game_files renamed;
    for (auto& [name, content] : files) {
      renamed[lower(name)] = std::move(content);
    }
    files = std::move(renamed);
  }
  for (const external_file& external : externals_) {
    if (!patch) return fail_at(external.line, "external needs patch 1", error);
    // The extra header bytes are not zero, so that a reader that keeps them
    // as data reads a resource that does not add up.
    bytes file = {external.type, external.extra};
    // With the default type and extra=3 the file starts 89 03 01 02 03, then the patch.
    for (std::uint8_t i = 0; i < external.extra; ++i) {
      file.push_back(static_cast<std::uint8_t>(i + 1));
    }
    append(file, *patch);
    files[external.name] = std::move(file);
  }
  for (const auto& [name, content] : extra_files_) {
    const auto same = find_file(files, name);
    // The old entry goes first, or a name in another case would leave two files that a DOS reader
    // takes for one.
    if (same != files.end()) files.erase(same);
    files[name] = content;
  }
  for (const auto& [d, size] : truncations_) {
    const auto file = find_file(files, d.arguments[0]);
    if (file == files.end()) {
      return fail_at(d.line, "no file " + d.arguments[0] + " to cut", error);
    }
    // resize would pad a shorter file with zeros, so a size beyond its end is refused. An equal
    // size passes and changes nothing.
    if (file->second.size() < size) {
      return fail_at(d.line,
                     d.arguments[0] + " has only " +
                         std::to_string(file->second.size()) + " bytes",
                     error);
    }
    file->second.resize(size);
  }
  return true;
}

}  // namespace velqora::dump_builder
