#ifndef VELQORA_BENCH_TIMING_H_
#define VELQORA_BENCH_TIMING_H_

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "dump_builder.h"

namespace velqora::bench {

// The fastest of `runs` passes over `input`, in seconds. Two passes measured
// back to back this way keep their ratio on a noisy machine where absolute
// figures do not.
template <typename Pass>
double fastest_seconds(const dump_builder::bytes& input, Pass pass, int runs) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(pass(input));
    const std::chrono::duration<double> took =
        std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

// The benchmark's loop: `pass` over `input`, counted in the input's bytes.
template <typename Pass>
void run_pass(benchmark::State& state, const dump_builder::bytes& input,
              Pass pass) {
  for (auto _ : state) benchmark::DoNotOptimize(pass(input));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(input.size()));
}

}  // namespace velqora::bench

#endif  // VELQORA_BENCH_TIMING_H_
