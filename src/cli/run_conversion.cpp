#include "cli/run_conversion.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "bank/read_bank.h"
#include "carriers/input_carrier.h"
#include "carriers/sierra_patches.h"
#include "carriers/standard_midi_file.h"
#include "cli/command_line.h"
#include "cli/console_log.h"
#include "cli/file_names.h"
#include "cli/load_dump.h"
#include "cli/output_path.h"
#include "dump/bank_title.h"
#include "dump/byte_source.h"
#include "dump/signatures.h"
#include "ins/instrument_definition.h"
#include "midnam/midnam_document.h"
#include "reabank/reaper_bank.h"

namespace velqora {
namespace {

constexpr double version = 1.00;
constexpr std::string_view credit = "MT-32 SysEx dump to .INS converter";
constexpr const char* log_path = "log.txt";
// Songs are read whole, since format 1 merges its tracks; MT-32 songs are
// kilobytes, so a larger file is no song worth the memory.
constexpr std::size_t largest_song = std::size_t{64} << 20;

std::string with_version(const char* format) {
  char text[64];
  std::snprintf(text, sizeof text, format, version);
  return text;
}

void print_usage(console_log& out, std::string_view program) {
  out.print("usage:  " + std::string(program) + "  syxfile  insfile\n");
}

void print_help(console_log& out, std::string_view program) {
  print_usage(out, program);
  out.print(
      "       " + std::string(program) +
      "  [--drums] [--]  syxfile  insfile\n"
      "\n"
      "  syxfile  the MT-32 SysEx dump to read; when it holds no \".\" and\n"
      "           is not found, \"syxfile.SYX\" is tried\n"
      "  insfile  the names file to write; its extension chooses the format:\n"
      "             .midnam   MIDI Name Document (Ardour, Mixbus, Pro Tools,\n"
      "                       Digital Performer), with the rhythm key names\n"
      "             .reabank  REAPER bank\n"
      "             other     instrument definition (Cakewalk, SONAR,\n"
      "                       Qtractor, Sekaiju); \".INS\" is added when the\n"
      "                       name holds no \".\"\n"
      "           An existing file is never overwritten.\n"
      "\n"
      "Options, before the two arguments:\n"
      "  --drums     in an instrument definition, also name the rhythm\n"
      "              part's keys, and number every list line (Patch[0]=\n"
      "              beside Patch[*]=) for readers that take only numbers\n"
      "  --          end of the options\n"
      "  -h, --help  this text\n"
      "  --version   the banner alone\n"
      "\n"
      "A log of the run is written to \"log.txt\" in the current folder.\n"
      "\n"
      "Exit status: 0 the definition was written, 1 the run was refused or\n"
      "failed, 2 wrong arguments.\n");
}

// The text of the file, in the format its name asks for, announced on the
// console and in the log.
std::string write_names(const bank& names, output_format format, bool drums,
                        console_log& out) {
  const char* kind = format == output_format::midnam    ? "MIDNAM"
                     : format == output_format::reabank ? "REABANK"
                                                        : "INS";
  out.print(std::string("\n\nGenerating ") + kind + " file...\n\n");
  out.log(std::string("\nGenerating ") + kind + " file...\n\n");
  switch (format) {
    case output_format::midnam:
      return write_midnam_document(names);
    case output_format::reabank:
      return write_reaper_bank(names);
    case output_format::ins:
      break;
  }
  return drums ? write_drum_definition(names)
               : write_instrument_definition(names);
}

// Writes the definition and closes the file; a failed write leaves no
// partial file behind.
bool write_output(output_file& output, const std::string& text,
                  console_log& out) {
  std::FILE* stream = output.stream.release();
  const bool written =
      std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  std::string reason = written ? "" : system_reason();
  const bool closed = std::fclose(stream) == 0;
  if (written && closed) return true;
  if (reason.empty()) reason = system_reason();
  out.error_naming("Cannot write \"", output.path, "\": " + reason + "\n");
  remove_file(output.path);
  return false;
}

// A definition that will not be written leaves no empty file behind.
void discard_output(output_file& output) {
  std::fclose(output.stream.release());
  remove_file(output.path);
}

int convert(const command_line& line, console_log& out) {
  out.log(with_version("Velqora v%.2f  Log File") + "    " +
          std::string(credit) + "\n======================\nInput file: \"" +
          logged_name(line.input) + "\"\n\n");

  auto input = load_dump(line.input, out);
  if (!input) return exit_failed;
  // The header test and the title look at the first bytes alone.
  head_first_source head(*input);
  if (input->failed()) {
    report_read_failure(*input, read_failure::input_failed, out);
    return exit_failed;
  }

  // A raw dump is read as a stream. Anything else is read whole, up to what
  // its carrier can be, and turned into the messages a raw dump would hold.
  std::vector<std::uint8_t> whole;
  std::optional<carried_input> carried;
  if (!starts_with_dump_header(head.head())) {
    const bool song = is_standard_midi_file(head.head());
    const std::size_t cap = song ? largest_song : largest_sierra_resource;
    // One buffer of the file's size: growing it as the file is read would
    // take fresh pages several times over.
    whole.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(input->expected_size(), cap)));
    bool too_large = false;
    if (!read_whole(head, cap, whole, too_large) && !too_large) {
      report_read_failure(*input, read_failure::input_failed, out);
      return exit_failed;
    }
    if (too_large && song) {
      out.say("The Standard MIDI File is larger than " +
              std::to_string(largest_song >> 20) +
              " MiB, more than any song holds.\nAborting...\n");
    } else if (!too_large) {
      carried = recognise_input(whole, out);
    } else {
      is_mt32_dump(head.head(), out);
    }
    if (!carried) {
      out.say("DONE!\n");
      return exit_failed;
    }
  } else {
    is_mt32_dump(head.head(), out);
  }
  const byte_span title_bytes = carried ? carried->title_bytes() : head.head();
  std::string title =
      derive_bank_title(title_bytes, logged_name(line.input), out);

  auto output = resolve_output_path(line.output, out);
  if (!output) return exit_failed;

  bank_reading reading;
  if (carried) {
    reading.names = read_bank(*carried, std::move(title), out);
  } else {
    reading = read_bank(head, std::move(title), out);
  }
  if (reading.failure != read_failure::none) {
    report_read_failure(*input, reading.failure, out);
    discard_output(*output);
    return exit_failed;
  }
  const std::string text =
      write_names(reading.names, format_of(output->path), line.drums, out);
  if (!write_output(*output, text, out)) return exit_failed;

  out.say("DONE!\n");
  return exit_written;
}

}  // namespace

int run_conversion(int argc, const char* const* argv) {
  console_log out;
  out.print(with_version("Velqora  v%.2f") + "    " + std::string(credit) +
            "\n\n");
  const std::string_view program =
      (argc > 0 && argv[0] != nullptr) ? argv[0] : "velqora";

  const command_line line = parse_command_line(argc, argv);
  switch (line.what) {
    case command_line::request::help:
      print_help(out, program);
      return exit_written;
    case command_line::request::version:
      return exit_written;
    case command_line::request::usage:
      if (!line.unknown_option.empty()) {
        out.warn("Unknown option \"" + std::string(line.unknown_option) +
                 "\".\n");
      }
      print_usage(out, program);
      return exit_usage;
    case command_line::request::convert:
      break;
  }

  std::string reason;
  if (!out.open_log(log_path, reason)) {
    out.error("Cannot create \"" + std::string(log_path) + "\": " + reason +
              "\n");
    return exit_failed;
  }
  int status = convert(line, out);
  if (!out.close_log() && status == exit_written) {
    out.error("Cannot write \"" + std::string(log_path) +
              "\": " + system_reason() + "\n");
    status = exit_failed;
  }
  std::fflush(stdout);
  return status;
}

}  // namespace velqora
