// A song against a raw dump of the same SysEx bytes, through the whole core:
// recognising the carrier, the title, the reading and the definition. The
// song is format 1 with the messages dealt over two tracks, so that reading
// it merges tracks by tick. "vs_raw_dump" is the song's time over the raw
// dump's: the goal is at most 2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bank/read_bank.h"
#include "carriers/input_carrier.h"
#include "dump/bank_title.h"
#include "dump_builder.h"
#include "ins/instrument_definition.h"

namespace {

using velqora::dump_builder::bytes;

class discarding_channels final : public velqora::output_channels {
 public:
  void print(std::string_view text) override { written += text.size(); }
  void log(std::string_view text) override { written += text.size(); }
  void warn(std::string_view text) override { written += text.size(); }
  std::size_t written = 0;
};

std::size_t convert(const bytes& file) {
  discarding_channels out;
  const auto input = velqora::recognise_input(file, out);
  if (!input) return 0;
  const velqora::byte_span dump = input->messages();
  std::string title = velqora::derive_bank_title(
      dump.subspan(input->first_data_set), "bench.mid", out);
  velqora::file_offset_channels in_file_terms(input->carried, out);
  return velqora::write_instrument_definition(
             velqora::read_bank(dump, std::move(title), in_file_terms))
             .size() +
         out.written;
}

const velqora::dump_builder::song_and_dump& one_megabyte() {
  static const auto files = velqora::dump_builder::synthetic_song(1 << 20);
  return files;
}

double fastest_seconds(const bytes& file, int runs) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(convert(file));
    const std::chrono::duration<double> took =
        std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

void BM_song_1MB(benchmark::State& state) {
  const velqora::dump_builder::song_and_dump& files = one_megabyte();
  for (auto _ : state) benchmark::DoNotOptimize(convert(files.song));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(files.song.size()));
  state.counters["vs_raw_dump"] =
      fastest_seconds(files.song, 50) / fastest_seconds(files.dump, 50);
}

void BM_raw_dump_1MB(benchmark::State& state) {
  const velqora::dump_builder::song_and_dump& files = one_megabyte();
  for (auto _ : state) benchmark::DoNotOptimize(convert(files.dump));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(files.dump.size()));
}

BENCHMARK(BM_song_1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_raw_dump_1MB)->Unit(benchmark::kMillisecond);

}  // namespace
