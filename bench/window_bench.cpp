// What the window costs to draw its picture, off any display: the frame
// scaled into a window's pixels whole, and the cells a scroll step changes,
// at 2x and at the smooth scale of a 3840 x 2160 window. Every figure is also
// given against a plain copy of a 640 x 400 RGB frame measured in the same run.
//
//   build-perf/window_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>

#include "bench_report.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/sdl/frame_view.h"
#include "host/sdl/scaler.h"
#include "machine/machine.h"

namespace {

std::vector<uint32_t> busy_frame()
{
    std::vector<uint32_t> frame(FRAME_PIXELS);
    unsigned seed = 1;
    for (uint32_t& pixel : frame) {
        seed = seed * 1103515245u + 12345u;
        pixel = (seed >> 20) & 1 ? 0xFFFFFF : 0x0000FF;
    }
    return frame;
}

// The runs of cells a scroll step of a filled month changes on each of the
// fifteen day rows (lines 64 to 303): the day, the temperature, the count,
// the bar's end and the diary text's first characters.
std::vector<FrameRect> scroll_changes()
{
    std::vector<FrameRect> parts;
    for (int top = 64; top < 304; top += CELL_HEIGHT)
        for (auto [first, end] : {std::pair{6, 9}, {11, 15}, {17, 18}, {24, 37}, {38, 44}})
            parts.push_back(
                FrameRect{first * CELL_WIDTH, top, (end - first) * CELL_WIDTH, CELL_HEIGHT});
    return parts;
}

BENCHMARK(BM_FrameCopy);

// state.range(0) x range(1): the window; range(2): 1 for the scroll's cells,
// 0 for the whole picture.
void BM_Scale(benchmark::State& state)
{
    FrameView view = fit_frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Scaler scaler;
    scaler_setup(&scaler, view);
    std::vector<uint32_t> frame = busy_frame();
    std::vector<uint32_t> window(static_cast<size_t>(state.range(0)) * state.range(1));
    std::vector<PictureRect> areas;
    if (state.range(2))
        for (const FrameRect& r : scroll_changes()) areas.push_back(picture_rect_of(scaler, r));
    else
        areas.push_back(PictureRect{0, 0, view.width, view.height});
    uint32_t* picture = window.data() + static_cast<size_t>(view.y) * state.range(0) + view.x;
    int64_t pixels = 0;
    for (const PictureRect& a : areas) pixels += int64_t{a.width} * a.height;
    for (auto _ : state) {
        for (const PictureRect& a : areas)
            scale_area(&scaler, frame.data(), a, picture, static_cast<int>(state.range(0)));
        benchmark::ClobberMemory();
    }
    state.counters["ns/pixel"] = benchmark::Counter(static_cast<double>(pixels),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_Scale)
    ->ArgNames({"w", "h", "scroll"})
    ->Args({1280, 800, 0})
    ->Args({1280, 800, 1})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 1})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kMicrosecond);

// The console report, then each figure in frame copies.
class CopyReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            double ns = run_ns_per_iteration(run);
            if (ns >= 0) median_ns_.emplace_back(run.benchmark_name(), ns);
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        double copy_ns = 0;
        for (auto& [name, ns] : median_ns_)
            if (name.rfind("BM_FrameCopy", 0) == 0) copy_ns = ns;
        std::printf("\nframe copy (640 x 400 RGB): %.1f us\n", copy_ns / 1e3);
        for (auto& [name, ns] : median_ns_)
            std::printf("%-44s %10.1f us %9.2f copies\n", name.c_str(), ns / 1e3,
                        copy_ns > 0 ? ns / copy_ns : 0);
    }

  private:
    std::vector<std::pair<std::string, double>> median_ns_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CopyReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
