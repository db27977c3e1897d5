// A song against a raw dump of the same SysEx bytes, through the whole core:
// recognising the carrier, the title, the reading and the definition. The
// song is format 1 with the messages dealt over two tracks, so that reading
// it merges tracks by tick. "vs_raw_dump" is the song's time over the raw
// dump's: the goal is at most 2.
#include <benchmark/benchmark.h>

#include "dump_builder.h"
#include "in_memory_conversion.h"
#include "timing.h"

namespace {

using velqora::bench::convert;
using velqora::bench::fastest_seconds;
using velqora::bench::run_pass;

const velqora::dump_builder::song_and_dump& one_megabyte() {
  static const auto files = velqora::dump_builder::synthetic_song(1 << 20);
  return files;
}

void BM_song_1MB(benchmark::State& state) {
  const velqora::dump_builder::song_and_dump& files = one_megabyte();
  run_pass(state, files.song, convert);
  state.counters["vs_raw_dump"] = fastest_seconds(files.song, convert, 50) /
                                  fastest_seconds(files.dump, convert, 50);
}

void BM_raw_dump_1MB(benchmark::State& state) {
  const velqora::dump_builder::song_and_dump& files = one_megabyte();
  run_pass(state, files.dump, convert);
}

BENCHMARK(BM_song_1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_raw_dump_1MB)->Unit(benchmark::kMillisecond);

}  // namespace
