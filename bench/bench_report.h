// What the benchmarks' reporters share: the figure a run stands for.
#pragma once

#include <benchmark/benchmark.h>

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
