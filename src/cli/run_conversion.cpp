#include "cli/run_conversion.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "bank/classic_note.h"
#include "cli/command_line.h"
#include "cli/console_log.h"
#include "cli/file_names.h"
#include "cli/help_text.h"
#include "cli/load_dump.h"
#include "cli/output_path.h"
#include "cli/read_input.h"
#include "cli/song_input.h"
#include "cli/write_songs.h"
#include "writers/formats.h"
#include "writers/listing.h"

namespace velqora {
namespace {

// The version comes from project() in CMakeLists.txt, shown as major, a dot,
// then minor and patch a digit each: 1.0.0 is "1.00", 1.2.3 is "1.23".
#if !defined(VELQORA_VERSION_MAJOR) || !defined(VELQORA_VERSION_MINOR) || \
    !defined(VELQORA_VERSION_PATCH)
#error "VELQORA_VERSION_MAJOR, _MINOR and _PATCH come from CMakeLists.txt"
#endif
static_assert(VELQORA_VERSION_MINOR <= 9 && VELQORA_VERSION_PATCH <= 9,
              "the minor and patch numbers are shown as one digit each");
std::string shown_version() {
  return std::to_string(VELQORA_VERSION_MAJOR) + "." +
         std::to_string(VELQORA_VERSION_MINOR) +
         std::to_string(VELQORA_VERSION_PATCH);
}
constexpr std::string_view credit = "MT-32 SysEx dump to .INS converter";
constexpr const char* log_path = "log.txt";

// The text of the file in `format`, announced on the console and in the log.
std::string write_names(const bank& names, const names_format& format,
                        bool drums, console_log& out) {
  const std::string kind(format.shown);
  out.print("\n\nGenerating " + kind + " file...\n\n");
  out.log("\nGenerating " + kind + " file...\n\n");
  if (drums && format.write_with_drums != nullptr) {
    return format.write_with_drums(names);
  }
  std::string text = format.write(names);
  if (format.summary != nullptr) out.say(format.summary(names) + "\n");
  return text;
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

// The log's first lines, as every run that reads an input has them.
void log_header(const command_line& line, console_log& out) {
  out.log("Velqora v" + shown_version() + "  Log File    " +
          std::string(credit) + "\n======================\nInput file: \"" +
          logged_name(line.input) + "\"\n\n");
}

int convert(const command_line& line, const names_format& format,
            console_log& out) {
  log_header(line, out);

  // Only the plain instrument definition, without the device's names asked
  // for, asks for the classic reading; every other file names what the
  // device plays.
  const reading_rule rule =
      format.classic_for_raw_dump && !line.drums && !line.device_names
          ? reading_rule::classic
          : reading_rule::device;
  std::optional<output_file> output;
  auto names = read_input_bank(
      line.input, out,
      [&] {
        output = resolve_output_path(line.output, format, out);
        return output.has_value();
      },
      format.writes_setup, rule);
  if (!names) {
    if (output) discard_output(*output);
    return exit_failed;
  }
  if (format.writes_setup && !names->setup.holds_data()) {
    discard_output(*output);
    out.print("\n\n");
    out.log("\n");
    out.say(std::string(no_setup_reason) + "\n\nDONE!\n");
    return exit_failed;
  }
  if (format.lists_songs) {
    names->songs = list_input_songs(line.input);
  }
  const std::string text = write_names(*names, format, line.drums, out);
  if (!write_output(*output, text, out)) return exit_failed;
  if (rule == reading_rule::classic) {
    if (const std::string note = classic_reading_note(*names); !note.empty()) {
      out.warn(note);
    }
  }

  out.say("DONE!\n");
  return exit_written;
}

// --list: the bank on standard output, and nothing else; a refused input
// shows what a conversion of it would.
int list(const command_line& line, console_log& out) {
  out.hold_console();
  auto names = read_input_bank(
      line.input, out, [] { return true; }, false, reading_rule::device);
  if (!names) {
    out.release_console();
    return exit_failed;
  }
  out.drop_console();
  names->songs = list_input_songs(line.input);
  out.print(bank_listing(*names));
  return exit_written;
}

// A usage error: its reason on standard error, then the usage line.
int refuse_usage(console_log& out, std::string_view program,
                 const std::string& reason) {
  if (!reason.empty()) out.warn(reason);
  out.print(usage_line(program));
  return exit_usage;
}

// The format the command line asks for, or nothing after a usage error.
const names_format* chosen_format(const command_line& line, console_log& out,
                                  std::string_view program) {
  const names_format* format = &format_of(line.output);
  if (line.format_given) {
    format = format_named(line.format);
    if (format == nullptr) {
      refuse_usage(out, program,
                   "Unknown format \"" + std::string(line.format) +
                       "\". The formats are: " + format_names() + ".\n");
      return nullptr;
    }
  }
  const bool drums_taken =
      format->write_with_drums != nullptr ||
      (!line.format_given && format->drums_ignored_by_extension);
  if (line.drums && !drums_taken) {
    refuse_usage(out, program,
                 "--drums applies to the " +
                     std::string(names_formats().front().name) +
                     " format only.\n");
    return nullptr;
  }
  return format;
}

}  // namespace

int run_conversion(int argc, const char* const* argv) {
  console_log out;
  const std::string_view program =
      (argc > 0 && argv[0] != nullptr) ? argv[0] : "velqora";
  const command_line line = parse_command_line(argc, argv);
  // A listing is the program's whole output, so that it can be piped; a
  // usage error shows the banner as every other does.
  const bool listing = line.what == command_line::request::list &&
                       !line.drums && !line.format_given;
  if (!listing) {
    out.print("Velqora  v" + shown_version() + "    " + std::string(credit) +
              "\n\n");
  }

  const names_format* format = nullptr;
  switch (line.what) {
    case command_line::request::help:
      out.print(help_text(program));
      return exit_written;
    case command_line::request::version:
      return exit_written;
    case command_line::request::usage:
      if (line.unknown_option == "--format") {
        return refuse_usage(
            out, program,
            "--format needs a format name: " + format_names() + ".\n");
      }
      return refuse_usage(out, program,
                          line.unknown_option.empty()
                              ? ""
                              : "Unknown option \"" +
                                    std::string(line.unknown_option) + "\".\n");
    case command_line::request::list:
      if (line.drums || line.format_given) {
        return refuse_usage(out, program,
                            "--list writes no file: --format and --drums do "
                            "not go with it.\n");
      }
      return list(line, out);
    case command_line::request::songs:
      if (line.drums || line.format_given) {
        return refuse_usage(out, program,
                            "--songs writes Standard MIDI Files: --format and "
                            "--drums do not go with it.\n");
      }
      break;
    case command_line::request::convert:
      format = chosen_format(line, out, program);
      if (format == nullptr) return exit_usage;
      break;
  }

  std::string reason;
  if (!out.open_log(log_path, reason)) {
    out.error("Cannot create \"" + std::string(log_path) + "\": " + reason +
              "\n");
    return exit_failed;
  }
  int status = exit_failed;
  if (format != nullptr) {
    status = convert(line, *format, out);
  } else {
    log_header(line, out);
    status = write_input_songs(line.input, line.output, out);
  }
  if (!out.close_log() && status == exit_written) {
    out.error("Cannot write \"" + std::string(log_path) +
              "\": " + system_reason() + "\n");
    status = exit_failed;
  }
  std::fflush(stdout);
  return status;
}

}  // namespace velqora
