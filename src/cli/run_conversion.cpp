#include "cli/run_conversion.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "cli/console_log.h"
#include "cli/load_dump.h"
#include "cli/output_path.h"
#include "dump/bank_title.h"
#include "dump/signatures.h"
#include "ins/build_definition.h"

namespace velqora {
namespace {

constexpr double version = 1.00;
constexpr std::string_view credit = "MT-32 SysEx dump to .INS converter";
constexpr const char* log_path = "log.txt";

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
      "\n"
      "  syxfile  the MT-32 SysEx dump to read; when it holds no \".\" and\n"
      "           is not found, \"syxfile.SYX\" is tried\n"
      "  insfile  the instrument definition to write; \".INS\" is added when\n"
      "           it holds no \".\". An existing file is never overwritten.\n"
      "\n"
      "A log of the run is written to \"log.txt\" in the current folder.\n"
      "\n"
      "Exit status: 0 the definition was written, 1 the run was refused or\n"
      "failed, 2 wrong arguments.\n");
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
  out.error("Cannot write \"" + output.path + "\": " + reason + "\n");
  std::remove(output.path.c_str());
  return false;
}

int convert(const char* input_argument, const char* output_argument,
            console_log& out) {
  out.log(with_version("Velqora v%.2f  Log File") + "    " +
          std::string(credit) + "\n======================\nInput file: \"" +
          input_argument + "\"\n\n");

  const auto image = load_dump(input_argument, out);
  if (!image) return exit_failed;
  const byte_span dump = image->bytes();

  if (!is_mt32_dump(dump, out)) {
    out.say("DONE!\n");
    return exit_failed;
  }
  const std::string title = derive_bank_title(dump, input_argument, out);

  auto output = resolve_output_path(output_argument, out);
  if (!output) return exit_failed;

  const std::string definition = build_instrument_definition(dump, title, out);
  if (!write_output(*output, definition, out)) return exit_failed;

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

  if (argc == 2) {
    const std::string_view option = argv[1];
    if (option == "--help" || option == "-h") {
      print_help(out, program);
      return exit_written;
    }
    if (option == "--version") return exit_written;
  }
  if (argc != 3) {
    print_usage(out, program);
    return exit_usage;
  }

  std::string reason;
  if (!out.open_log(log_path, reason)) {
    out.error("Cannot create \"" + std::string(log_path) + "\": " + reason +
              "\n");
    return exit_failed;
  }
  int status = convert(argv[1], argv[2], out);
  if (!out.close_log() && status == exit_written) {
    out.error("Cannot write \"" + std::string(log_path) +
              "\": " + system_reason() + "\n");
    status = exit_failed;
  }
  std::fflush(stdout);
  return status;
}

}  // namespace velqora
