// What the diary itself costs, on the machine's planes and on virtual time:
// the start-up up to the first composed screen, a cell move and a scroll step
// with the incremental compose a window does after them, the scroll's block
// move of the graph on its own, and a whole month typed in through the
// program. Every figure is also given against a plain copy of a 640 x 400 RGB
// frame measured in the same run, since machines differ.
//
//   build-perf/diary_bench [--benchmark_repetitions=5]
//
// Each benchmark runs in a fresh directory on a fixed December 2026 (31 days),
// over a month file whose every day is filled in, so that every row and bar
// a scroll brings in has something to draw.
#include <benchmark/benchmark.h>

#include "bench_report.h"
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/diary.h"
#include "host/script/script.h"
#include "machine/font.h"
#include "machine/machine.h"
#include "pc98/keyboard.h"
#include "pc98/lio.h"
#include "screen/graph.h"
#include "screen/screen.h"

namespace {

constexpr DosDate bench_date{2026, 12, 20};
constexpr char bench_month_file[] = "nore12612.dat";
constexpr int bench_days = 31;

std::vector<uint32_t> frame(FRAME_PIXELS);

// A full month as the program would have saved it.
void write_filled_month()
{
    DayRecord records[MONTH_RECORDS]{};
    std::string diary_text = to_sjis("今日は晴れ。公園まで散歩に行きました");
    for (int i = 0; i < bench_days; i++) {
        DayRecord& r = records[i];
        r.year = static_cast<int16_t>(bench_date.year - 1900);
        r.month = static_cast<uint8_t>(bench_date.month);
        r.day = static_cast<uint8_t>(i + 1);
        int tenths = 362 + i % 8;  // 36.2 .. 36.9
        std::snprintf(reinterpret_cast<char*>(r.temperature_text), sizeof r.temperature_text,
                      "%d.%d", tenths / 10, tenths % 10);
        std::snprintf(reinterpret_cast<char*>(r.sex_text), sizeof r.sex_text, "%d", i % 3);
        std::memcpy(r.diary_text, diary_text.data(),
                    std::min(diary_text.size(), sizeof r.diary_text - 1));
        bool out_of_range;
        r.bar_end = bar_end_for_temperature(r.temperature_text, &out_of_range);
    }
    std::ofstream(bench_month_file, std::ios::binary)
        .write(reinterpret_cast<const char*>(records), sizeof records);
}

// What the program shows when its key loop first waits: start-up, the
// navigation rules, the highlight on day 1, the cursor hidden.
void show_first_screen()
{
    reset_all_state();
    machine.have_fixed_date = true;
    machine.fixed_date = bench_date;
    start_up();
    show_navigation_help();
    mark_current_cell(3);
    hide_cursor();
}

// The diary's first screen, composed once as a window's first frame is.
void start_diary_screen(benchmark::State& state)
{
    write_filled_month();
    show_first_screen();
    if (diary.days_in_month != bench_days) state.SkipWithError("the month did not open");
    compose_frame(frame.data(), 0);
}

BENCHMARK(BM_FrameCopy);

// The diary screen composed in full, as on the first frame or a blink of the highlight.
void BM_ComposeDiaryScreen(benchmark::State& state)
{
    start_diary_screen(state);
    int64_t now = 0;
    for (auto _ : state) {
        compose_frame(frame.data(), now += 16'667);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComposeDiaryScreen);

// One step right or left along day 1's cells, then the frame brought up to date.
void BM_CellMoveAndUpdate(benchmark::State& state)
{
    start_diary_screen(state);
    int n = 0;
    for (auto _ : state) {
        move_cursor(n++ % 2 ? KEY_LEFT : KEY_RIGHT);
        FrameRect r = compose_frame_update(frame.data(), 0);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CellMoveAndUpdate);

// The window's sweep of scroll steps: ↓ at row 19 scrolls forward up to the
// last day, then ↑ at row 5 back to the first. The moves between the sweeps,
// which do not scroll, are left out of the timing.
template <bool with_update> void scroll_steps(benchmark::State& state)
{
    start_diary_screen(state);
    auto untimed_moves = [&](uint16_t key, int count) {
        state.PauseTiming();
        for (int i = 0; i < count; i++) move_cursor(key);
        if (with_update) compose_frame_update(frame.data(), 0);
        state.ResumeTiming();
    };
    for (int i = 0; i < 14; i++) move_cursor(KEY_DOWN);  // day 15 on row 19
    if (with_update) compose_frame_update(frame.data(), 0);
    bool forward = true;
    int scrolls = 0;
    for (auto _ : state) {
        int top = diary.current_day - (diary.cursor_row - 5);
        move_cursor(forward ? KEY_DOWN : KEY_UP);
        if (diary.current_day - (diary.cursor_row - 5) == top) {
            state.SkipWithError("no scroll");
            break;
        }
        if (with_update) {
            FrameRect r = compose_frame_update(frame.data(), 0);
            benchmark::DoNotOptimize(r);
        }
        scrolls++;
        if (forward && diary.current_day == bench_days - 1) {
            untimed_moves(KEY_UP, 14);  // the first day of the window on row 5
            forward = false;
        } else if (!forward && diary.current_day == 0) {
            untimed_moves(KEY_DOWN, 14);
            forward = true;
        }
    }
    state.counters["scrolls"] = scrolls;
}

void BM_ScrollStep(benchmark::State& state) { scroll_steps<false>(state); }
BENCHMARK(BM_ScrollStep);
void BM_ScrollStepAndUpdate(benchmark::State& state) { scroll_steps<true>(state); }
BENCHMARK(BM_ScrollStepAndUpdate);

// The graph block a forward scroll moves 16 dots up, through GGET and GPUT1.
void BM_MoveGraphBlock(benchmark::State& state)
{
    start_diary_screen(state);
    for (auto _ : state) {
        move_bars_up();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MoveGraphBlock);

// draw_frame alone: the frame and the title on the graphics plane.
void BM_DrawFrame(benchmark::State& state)
{
    show_first_screen();
    for (auto _ : state) {
        draw_frame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawFrame);

// The program's own share of the start-up, all of it but the window: the
// font's faces opened, the month read from its file, frame, rows, graph, rules
// and highlight drawn, and the first frame composed, every glyph rendered.
void BM_StartUpToFirstFrame(benchmark::State& state)
{
    write_filled_month();
    char error[256];
    for (auto _ : state) {
        font_unload();
        if (!font_load(error, sizeof error)) state.SkipWithError(error);
        show_first_screen();
        compose_frame(frame.data(), 0);
        benchmark::DoNotOptimize(frame.data());
    }
    reset_all_state();  // closes the month file
}
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMicrosecond);

// A month typed in as a person would, on virtual time: every day's
// temperature, count and diary text, then saved through the exit menu.
Script month_of_typing()
{
    Script s;
    auto fill = [&](const std::string& utf8) {
        s.stroke(SCAN_RETURN).wait_ms(400).type(utf8).wait_ms(60).stroke(SCAN_RETURN).wait_ms(60);
    };
    s.wait_ms(20);
    for (int day = 1; day <= bench_days; day++) {
        fill("36." + std::to_string(day % 10));
        fill(std::to_string(day % 3));
        fill("日記の" + std::to_string(day) + "日目、晴れ");
    }
    s.stroke(SCAN_ESC).stroke(SCAN_RETURN);
    return s;
}

void BM_ScriptedMonth(benchmark::State& state)
{
    Script script = month_of_typing();
    for (auto _ : state) {
        std::filesystem::remove(bench_month_file);
        reset_all_state();
        int status = run_scripted(script, [] {
            machine.have_fixed_date = true;
            machine.fixed_date = bench_date;
            return diary_main();
        });
        if (status != 0 || std::filesystem::file_size(bench_month_file) != MONTH_FILE_SIZE ||
            diary.month_records[bench_days - 1].temperature_text[0] != '3')
            state.SkipWithError("the month was not saved as typed");
    }
    state.counters["virtual_s"] = static_cast<double>(script_now_us()) / 1e6;
}
BENCHMARK(BM_ScriptedMonth)->Unit(benchmark::kMillisecond);

struct Goal {
    const char* benchmark;
    const char* what;
    double limit_copies;  // in frame copies; 0: no limit of that kind
    double limit_us;      // absolute; 0: none
};
// The figures against the goals: a frame within 5 copies; a key answered
// (the diary's work and the compose, before the window's present) well
// within 2 ms; the start-up's own share of 150 ms.
constexpr Goal goals[] = {
    {"BM_ComposeDiaryScreen", "full compose of the diary screen", 5, 0},
    {"BM_CellMoveAndUpdate", "cell move + incremental compose", 0, 2000},
    {"BM_ScrollStep", "scroll step (rows, graph block, row, bar)", 0, 2000},
    {"BM_ScrollStepAndUpdate", "scroll step + incremental compose", 0, 2000},
    {"BM_MoveGraphBlock", "graph block move (GGET + GPUT1)", 0, 0},
    {"BM_DrawFrame", "draw_frame", 0, 0},
    {"BM_StartUpToFirstFrame", "start-up to the first composed frame", 0, 150'000},
    {"BM_ScriptedMonth", "a month typed in on virtual time", 0, 0},
};

// The console report, then each figure as time, in frame copies, and against its goal.
class GoalReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            double ns = run_ns_per_iteration(run);
            if (ns >= 0) median_ns_[run.run_name.function_name] = ns;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        double copy_ns = median_ns_["BM_FrameCopy"];
        std::printf("\nframe copy (640 x 400 RGB): %.1f us\n", copy_ns / 1e3);
        for (const Goal& goal : goals) {
            auto found = median_ns_.find(goal.benchmark);
            if (found == median_ns_.end()) continue;
            double ns = found->second, copies = copy_ns > 0 ? ns / copy_ns : 0;
            std::printf("%-44s %10.1f us %9.2f copies", goal.what, ns / 1e3, copies);
            if (goal.limit_copies > 0)
                std::printf("   goal <= %g copies: %s", goal.limit_copies,
                            copies <= goal.limit_copies ? "met" : "NOT MET");
            if (goal.limit_us > 0)
                std::printf("   goal < %g ms: %s (%.1f %% of it)", goal.limit_us / 1e3,
                            ns / 1e3 < goal.limit_us ? "met" : "NOT MET",
                            100 * ns / 1e3 / goal.limit_us);
            std::printf("\n");
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("peak resident memory of this process: %.1f MiB\n",
                    static_cast<double>(usage.ru_maxrss) / 1024);
    }

  private:
    std::map<std::string, double> median_ns_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    char error[256];
    if (!font_load(error, sizeof error)) {
        std::fprintf(stderr, "diary_bench: %s\n", error);
        return 2;
    }
    char directory[] = "/tmp/diary-bench-XXXXXX";
    if (!mkdtemp(directory) || chdir(directory) != 0) return 2;
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reset_all_state();
    std::filesystem::remove_all(directory);
    return 0;
}
