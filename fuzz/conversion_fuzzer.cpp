// libFuzzer target over the whole conversion core: dump bytes in; console,
// log and definition text out through in-memory channels. Besides the
// sanitizers' checks it holds the core to what the files promise: the
// definition always has its 148 lines, and no name or title can add a line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dump/bank_title.h"
#include "dump/output_channels.h"
#include "dump/signatures.h"
#include "ins/build_definition.h"
#include "recording_channels.h"

namespace {

std::size_t count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != text.npos;
       at = text.find(what, at + what.size())) {
    ++n;
  }
  return n;
}

void require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const velqora::byte_span dump(data, size);
  velqora::testing::recording_channels out;
  if (!velqora::is_mt32_dump(dump, out)) return 0;
  const std::string title =
      velqora::derive_bank_title(dump, "fuzz/input.syx", out);
  const std::string definition =
      velqora::build_instrument_definition(dump, title, out);

  require(count(definition, "\r\n") == 148);
  require(count(definition, "\n") == 148);
  require(count(definition, "\r") == 148);
  // One dot on the console for each name line in the log: no name can add a
  // line or take one away.
  const std::string_view list = "Generating final instrument list...\n\n";
  const std::string_view console = out.console;
  const std::size_t dots_from = console.find(list) + list.size();
  const std::size_t dots_to = console.find("\n\nGenerating INS file...");
  require(dots_to != console.npos && dots_to >= dots_from);
  const std::string_view dots = console.substr(dots_from, dots_to - dots_from);
  require(count(dots, ".") == dots.size());
  const std::string_view log = out.run_log;
  const std::size_t names_from = log.find(list) + list.size();
  const std::size_t names_to = log.find("\nGenerating INS file...\n\n");
  require(names_to != log.npos && names_to >= names_from);
  require(count(log.substr(names_from, names_to - names_from), "\n") ==
          dots.size());
  require(log.find('\r') == log.npos);
  require(title.find('\n') == std::string::npos &&
          title.find('\r') == std::string::npos);
  return 0;
}
