// The conversion core in memory, against the floor of one memchr pass for F0
// over the same buffer. "speed_vs_memchr" is the core's speed over the
// floor's: 1 would be a conversion as fast as finding the F0 bytes alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "dump_builder.h"
#include "in_memory_conversion.h"
#include "timing.h"

namespace {

using velqora::dump_builder::bytes;

using velqora::bench::convert;
using velqora::bench::fastest_seconds;
using velqora::bench::run_pass;

std::size_t memchr_pass(const bytes& dump) {
  std::size_t found = 0;
  const std::uint8_t* p = dump.data();
  const std::uint8_t* const end = p + dump.size();
  while (p < end) {
    const void* hit = std::memchr(p, 0xF0, static_cast<std::size_t>(end - p));
    if (hit == nullptr) break;
    ++found;
    p = static_cast<const std::uint8_t*>(hit) + 1;
  }
  return found;
}

const bytes& typical_dump() {
  static const bytes dump = [] {
    std::ifstream in(VELQORA_SOURCE_DIR "/examples/demo.dump");
    std::stringstream script;
    script << in.rdbuf();
    std::string error;
    return velqora::dump_builder::compile_script(script.str(), error)
        .value_or(bytes{});
  }();
  return dump;
}

const bytes& synthetic_dump() {
  static const bytes dump = velqora::dump_builder::synthetic_dump(64 << 20);
  return dump;
}

void run_core(benchmark::State& state, const bytes& dump) {
  run_pass(state, dump, convert);
  // Both measured here, back to back, fastest of several.
  const int runs = dump.size() > (1 << 20) ? 10 : 2000;
  state.counters["speed_vs_memchr"] = fastest_seconds(dump, memchr_pass, runs) /
                                      fastest_seconds(dump, convert, runs);
}

void run_floor(benchmark::State& state, const bytes& dump) {
  run_pass(state, dump, memchr_pass);
}

void BM_core_typical(benchmark::State& state) {
  run_core(state, typical_dump());
}
void BM_memchr_typical(benchmark::State& state) {
  run_floor(state, typical_dump());
}
void BM_core_64MiB(benchmark::State& state) {
  run_core(state, synthetic_dump());
}
void BM_memchr_64MiB(benchmark::State& state) {
  run_floor(state, synthetic_dump());
}

BENCHMARK(BM_core_typical);
BENCHMARK(BM_memchr_typical);
BENCHMARK(BM_core_64MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_memchr_64MiB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
