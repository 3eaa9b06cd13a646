// What the benchmarks share: the yardstick every figure is given against (one
// plain copy of a 640 x 400 RGB frame, measured in the same run) and the
// figure a run stands for.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "machine/machine.h"

constexpr size_t FRAME_PIXELS = GRAPHICS_WIDTH * GRAPHICS_HEIGHT;

// Registered by each benchmark program as BENCHMARK(BM_FrameCopy).
inline void BM_FrameCopy(benchmark::State& state)
{
    std::vector<uint32_t> source(FRAME_PIXELS, 0x123456), target(FRAME_PIXELS);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), FRAME_PIXELS * sizeof(uint32_t));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{FRAME_PIXELS * 4});
}

// Nanoseconds per iteration of a run; with repetitions only the median
// aggregate stands for the benchmark, so the others give a negative value.
inline double run_ns_per_iteration(const benchmark::BenchmarkReporter::Run& run)
{
    using Run = benchmark::BenchmarkReporter::Run;
    if (run.error_occurred) return -1;
    if (run.run_type != Run::RT_Aggregate)
        return run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
    if (run.aggregate_name != "median") return -1;
    return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
}
