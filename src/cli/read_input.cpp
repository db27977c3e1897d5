#include "cli/read_input.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "bank/read_bank.h"
#include "carriers/folder_search.h"
#include "carriers/input_carrier.h"
#include "carriers/sierra_patches.h"
#include "carriers/standard_midi_file.h"
#include "carriers/westwood_pak.h"
#include "cli/file_names.h"
#include "cli/folder_files.h"
#include "cli/load_dump.h"
#include "cli/mapped_file.h"
#include "dump/bank_title.h"
#include "dump/byte_source.h"
#include "dump/signatures.h"

namespace velqora {
namespace {

// Songs are read whole (see largest_song), since format 1 merges its
// tracks and a work file keeps its banks in any order.

// The folder path whose last component names the folder: "." and ".." name
// no folder by themselves, so they are made the folder they stand for.
std::string folder_title_path(std::string_view first_argument) {
  const std::string_view name = folder_name(first_argument);
  if (name != "." && name != "..") return std::string(first_argument);
  std::error_code error;
  std::filesystem::path path =
      std::filesystem::absolute(native_path(first_argument), error)
          .lexically_normal();
  if (error) return std::string(first_argument);
  if (!path.has_filename()) path = path.parent_path();
  return path_text(path);
}

// The set-up of the game whose folder the first argument names, read as its
// patch file would be.
std::optional<bank> read_game_folder(
    std::string_view first_argument, console_log& out,
    const std::function<bool()>& before_reading, bool keep_setup) {
  folder_files files{std::string(first_argument)};
  if (!files.listed()) {
    out.error_naming("Cannot read \"", first_argument,
                     "\": " + files.reason() + "\n");
    return std::nullopt;
  }
  std::vector<std::uint8_t> storage;
  const auto carried = recognise_folder(files, out, storage);
  if (!carried) {
    out.say("DONE!\n");
    return std::nullopt;
  }
  // The folder's own name titles a set-up that gives no title, as the page
  // takes it from the folder it is given.
  std::string title = derive_folder_title(
      carried->title_bytes(), logged_name(folder_title_path(first_argument)),
      carried->bank_name, out);
  if (!before_reading()) return std::nullopt;
  return read_bank(*carried, std::move(title), out, keep_setup);
}

// Named as Westwood names its archives: a damaged one is refused as one.
bool names_pak_archive(std::string_view path) {
  return path.size() >= 4 && path[path.size() - 4] == '.' &&
         std::toupper(static_cast<unsigned char>(path[path.size() - 3])) ==
             'P' &&
         std::toupper(static_cast<unsigned char>(path[path.size() - 2])) ==
             'A' &&
         std::toupper(static_cast<unsigned char>(path[path.size() - 1])) == 'K';
}

}  // namespace

bool names_game_folder(std::string_view first_argument) {
  if (!is_folder(first_argument)) return false;
  if (first_argument.find('.') != std::string_view::npos) return true;
  return !open_for_reading(std::string(first_argument) + ".SYX");
}

std::optional<bank> read_input_bank(std::string_view first_argument,
                                    console_log& out,
                                    const std::function<bool()>& before_reading,
                                    bool keep_setup, reading_rule rule) {
  if (names_game_folder(first_argument)) {
    return read_game_folder(first_argument, out, before_reading, keep_setup);
  }
  auto input = load_dump(first_argument, out);
  if (!input) return std::nullopt;
  // The header test and the title look at the first bytes alone.
  head_first_source head(*input);
  if (input->failed()) {
    report_read_failure(*input, read_failure::input_failed, out);
    return std::nullopt;
  }

  // A raw dump is read as a stream. Anything else is read whole, up to what
  // its carrier can be, and turned into the messages a raw dump would hold.
  std::vector<std::uint8_t> whole;
  std::vector<std::uint8_t> member;
  std::optional<mapped_file> mapped;
  std::optional<carried_input> carried;
  if (!starts_with_dump_header(head.head())) {
    // A carrier told by its first bytes holds a song, whose size its own
    // length fields bound; anything else can only be a Sierra resource.
    const carrier_format* format = find_carrier(head.head());
    // A PAK archive is mapped, or read whole within a song's bound: only its
    // index and a member are looked at.
    const bool archive =
        !format && (looks_like_pak(head.head(), input->expected_size()) ||
                    names_pak_archive(first_argument));
    const std::size_t cap =
        format || archive ? largest_song : largest_sierra_resource;
    if (input->regular() && input->expected_size() <= cap) {
      mapped = mapped_file::map(input->handle(), input->expected_size());
    }
    bool too_large = false;
    if (!mapped) {
      // One buffer of the file's size: growing it as the file is read
      // would take fresh pages several times over.
      whole.reserve(static_cast<std::size_t>(
          std::min<std::uint64_t>(input->expected_size(), cap)));
      if (!read_whole(head, cap, whole, too_large) && !too_large) {
        report_read_failure(*input, read_failure::input_failed, out);
        return std::nullopt;
      }
    }
    if (too_large && format) {
      out.say("The " + std::string(format->name) + " is larger than " +
              std::to_string(largest_song >> 20) +
              " MiB, more than any song holds.\nAborting...\n");
    } else if (!too_large && archive &&
               (names_pak_archive(first_argument) ||
                is_pak_archive(mapped ? mapped->bytes() : byte_span(whole)))) {
      carried = recognise_pak_archive(
          mapped ? mapped->bytes() : byte_span(whole), out, member);
    } else if (!too_large) {
      carried =
          recognise_input(mapped ? mapped->bytes() : byte_span(whole), out);
    } else {
      is_mt32_dump(head.head(), out);
    }
    if (!carried) {
      out.say("DONE!\n");
      return std::nullopt;
    }
  } else {
    is_mt32_dump(head.head(), out);
  }
  const byte_span title_bytes = carried ? carried->title_bytes() : head.head();
  std::string title =
      derive_bank_title(title_bytes, logged_name(first_argument),
                        carried ? carried->bank_name : "", out);

  if (!before_reading()) return std::nullopt;

  bank_reading reading;
  if (carried) {
    reading.names = read_bank(*carried, std::move(title), out, keep_setup);
  } else {
    reading = read_bank(head, std::move(title), out, rule,
                        default_journal_limit, keep_setup);
  }
  if (reading.failure != read_failure::none) {
    report_read_failure(*input, reading.failure, out);
    return std::nullopt;
  }
  return std::move(reading.names);
}

}  // namespace velqora
