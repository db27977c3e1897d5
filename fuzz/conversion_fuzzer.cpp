// libFuzzer target over the reading: the bytes of a raw dump or of any
// carrier the program recognises in; console, log and the instrument
// definition out through in-memory channels (the other formats have a target
// of their own, over banks of any bytes). Besides the sanitizers' checks it
// holds the reading to what the files promise: the definition always has
// its 148 lines, and no name or title can add a line.
//
// Built with VELQORA_STREAMING_FUZZER, a target of its own takes raw dumps
// alone: the same bytes fed in blocks of a size that a hash of all of them
// chooses, with a journal that the second-last byte may make too small to
// keep the names placed by address, must give the same bank and the same
// words on every channel as the reading of the whole buffer. (A size that
// the last byte chose stuck to the inputs the fuzzer made from one another:
// half the corpus came to be read a byte or two at a time, which took two
// thirds of the target's time. Hashed, every size from 1 to 97 is as likely
// for every input.)
//
// Two readings that name alike write the same files: only readings that
// differ are written out to be compared, which spares most inputs the
// writers' time. The counts run in code built without the fuzzing's
// coverage (file_checks.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/read_bank.h"
#include "carriers/input_carrier.h"
#include "dump/bank_title.h"
#include "dump/byte_source.h"
#include "dump/output_channels.h"
#include "dump/signatures.h"
#include "file_checks.h"
#include "recording_channels.h"
#include "writers/ins.h"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

// The same title and the same names from the same sources: then every
// definition written from the two is the same.
bool same_patches(const velqora::patch_list& a, const velqora::patch_list& b) {
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (a[k].text() != b[k].text() || !(a[k].source == b[k].source)) {
      return false;
    }
  }
  return true;
}

bool same_names(const velqora::bank& a, const velqora::bank& b) {
  if (a.title != b.title) return false;
  if (!same_patches(a.patches, b.patches)) return false;
  // A raw dump's classic reading, which its plain definition writes.
  if (a.classic_patches.has_value() != b.classic_patches.has_value() ||
      (a.classic_patches &&
       !same_patches(*a.classic_patches, *b.classic_patches))) {
    return false;
  }
  for (std::size_t k = 0; k < a.rhythm_keys.size(); ++k) {
    const auto& x = a.rhythm_keys[k];
    const auto& y = b.rhythm_keys[k];
    if (x.has_value() != y.has_value()) return false;
    if (x && (x->name.text() != y->name.text() || !(x->source == y->source))) {
      return false;
    }
  }
  return true;
}

#ifdef VELQORA_STREAMING_FUZZER
// The reading of `dump` from a source of `block`-byte reads.
void require_same_when_streamed(
    velqora::byte_span dump, std::size_t block, std::size_t journal_limit,
    const velqora::bank& whole,
    const velqora::testing::recording_channels& whole_out) {
  velqora::testing::recording_channels out;
  velqora::memory_source blocks(dump, block);
  velqora::head_first_source input(blocks);
  require(velqora::is_mt32_dump(input.head(), out));
  std::string title =
      velqora::derive_bank_title(input.head(), "fuzz/input.syx", out);
  const velqora::bank_reading reading =
      velqora::read_bank(input, std::move(title), out,
                         velqora::reading_rule::classic, journal_limit,
                         /*keep_setup=*/false);
  require(reading.failure == velqora::read_failure::none);
  require(same_names(reading.names, whole) ||
          velqora::write_drum_definition(reading.names) ==
              velqora::write_drum_definition(whole));
  require(reading.names.channels.parts == whole.channels.parts &&
          reading.names.channels.rhythm == whole.channels.rhythm);
  require(out.console == whole_out.console);
  require(out.run_log == whole_out.run_log);
  require(out.diagnostics == whole_out.diagnostics);
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const velqora::byte_span file(data, size);
  velqora::testing::recording_channels out;
  // Raw dumps, Standard MIDI Files and Sierra resources alike.
  const auto input = velqora::recognise_input(file, out);
  if (!input) return 0;
  const std::vector<std::uint8_t> stream = input->carried.bytes(file);
  const velqora::byte_span dump = stream;
  require(input->first_data_set < dump.size() || dump.empty());
  const std::string title = velqora::derive_bank_title(
      input->title_bytes(), "fuzz/input.syx", input->bank_name, out);
#ifdef VELQORA_STREAMING_FUZZER
  // A carrier's messages are read from memory; a raw dump is streamed.
  if (input->carrier != velqora::carried_input::kind::raw_dump) return 0;
  // The device's memory is not compared, so neither reading keeps it: the
  // reading target's do, on the same kinds of input. The classic rule makes
  // both readings, the device's framing beside the classic one.
  velqora::memory_source whole(dump);
  const velqora::bank names =
      velqora::read_bank(whole, title, out, velqora::reading_rule::classic,
                         velqora::default_journal_limit, /*keep_setup=*/false)
          .names;
  const std::size_t block =
      1 + std::hash<std::string_view>{}(
              std::string_view(reinterpret_cast<const char*>(data), size)) %
              97;
  const std::size_t journal_limit =
      size > 1 && data[size - 2] % 2 == 0 ? data[size - 2] : SIZE_MAX;
  require_same_when_streamed(dump, block, journal_limit, names, out);
  return 0;
#else
  const velqora::bank names = velqora::read_bank(*input, title, out);
  // The stream read run by run out of the file is the stream as bytes,
  // placed by address as a carrier's are. (A raw dump's stream is the file,
  // one run: the streamed target reads it.)
  if (input->carrier != velqora::carried_input::kind::raw_dump) {
    velqora::testing::recording_channels flat_out;
    const velqora::bank flat = velqora::read_bank(
        dump, title, flat_out, velqora::reading_rule::device);
    require(same_names(flat, names) ||
            (velqora::write_drum_definition(flat) ==
                 velqora::write_drum_definition(names) &&
             velqora::write_instrument_definition(flat) ==
                 velqora::write_instrument_definition(names)));
  }
#endif
  const std::string definition = velqora::write_instrument_definition(names);

  const std::string drums = velqora::write_drum_definition(names);
  const auto drum_ends = velqora::fuzzing::count_line_ends(drums);
  require(drum_ends.crlf == drum_ends.lf && drum_ends.cr == drum_ends.lf);
  std::size_t named_keys = 0;
  for (const auto& key : names.rhythm_keys) named_keys += key.has_value();
  require(drum_ends.crlf == 159 + named_keys);

  const auto ends = velqora::fuzzing::count_line_ends(definition);
  require(ends.crlf == 148);
  require(ends.lf == 148);
  require(ends.cr == 148);
  // One dot on the console for each name line in the log: no name can add a
  // line or take one away. The patch list is the last thing the reading says.
  const std::string_view list = "Generating final instrument list...\n\n";
  const std::string_view console = out.console;
  const std::size_t dots_from = console.find(list) + list.size();
  const std::size_t dots_to = console.size();
  require(dots_to >= dots_from);
  const std::string_view dots = console.substr(dots_from, dots_to - dots_from);
  require(velqora::fuzzing::count_of(dots, '.') == dots.size());
  const std::string_view log = out.run_log;
  const std::size_t names_from = log.find(list) + list.size();
  const std::size_t names_to = log.size();
  require(names_to >= names_from);
  require(velqora::fuzzing::count_of(
              log.substr(names_from, names_to - names_from), '\n') ==
          dots.size());
  require(log.find('\r') == log.npos);
  require(title.find('\n') == std::string::npos &&
          title.find('\r') == std::string::npos);
  return 0;
}
