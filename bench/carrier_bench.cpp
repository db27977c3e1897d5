// A song against a raw dump of the same SysEx bytes, through the whole core:
// recognising the carrier, the title, the reading and the definition. The
// song is format 1 with the messages dealt over two tracks, so that reading
// it merges tracks by tick. "vs_raw_dump" is the song's time over the raw
// dump's: the goal is at most 2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "dump_builder.h"
#include "in_memory_conversion.h"

namespace {

using velqora::dump_builder::bytes;

using velqora::bench::convert;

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
