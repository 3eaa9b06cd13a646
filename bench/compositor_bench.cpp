// What a frame costs: a full compose of the diary's screen against a plain copy
// of a 640 x 400 RGB frame, the incremental update, and the start-up cost of
// the font (opening the faces plus rendering the first screen's glyphs).
//
// Prints the compose / copy ratio at the end; the full compose must stay
// within 5 times the copy.
#include <benchmark/benchmark.h>

#include "bench_report.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/script/script.h"
#include "machine/font.h"
#include "pc98/console.h"
#include "pc98/lio.h"
#include "pc98/pc98_state.h"
#include "screen/graph.h"

namespace {

void fill_box(int x1, int y1, int x2, int y2, uint8_t colour)
{
    for (int y = y1; y <= y2; y++) std::memset(&machine.graphics[y][x1], colour, x2 - x1 + 1);
}

void write_at(int column, int row, const std::string& utf8)
{
    console_move(column, row);
    console_write(to_sjis(utf8).c_str());
}

// The diary's screen as it stands after start-up: frame, title, headings and
// bars on the graphics plane; fifteen day rows, a highlight and three rules
// on the text screen.
void build_diary_screen()
{
    reset_all_state();
    std::memset(machine.graphics, 0, sizeof machine.graphics);
    fill_box(0, 0, 639, 31, 1);    // title bar
    fill_box(0, 40, 639, 41, 15);  // heading rules
    fill_box(0, 62, 639, 63, 15);
    for (int x : {8, 72, 120, 152, 296, 632}) fill_box(x, 40, x + 1, 318, 15);
    for (int row = 5; row <= 19; row++) {
        fill_box(8, row * 16 - 1, 632, row * 16 - 1, 8);  // row rules
        fill_box(BAR_START, (row - 1) * 16 + 4, BAR_START + 9 * row, (row - 1) * 16 + 11,
                 5);  // a bar
    }
    fill_box(0, 318, 639, 399, 1);  // help panel
    for (int i = 0; i < TEXT_CELLS; i++) machine.text.chars[i] = 0x20, machine.text.attrs[i] = 0x80;

    write_at(3, 1, "育児日記＆基礎体温   ＮＯＲＥＬ         VER 1.00");
    for (int row = 5; row <= 19; row++) {
        char line[80];
        std::snprintf(line, sizeof line, " 93 05 %02d 36.%d  %d", row - 4, row % 10, row % 3);
        write_at(1, row, line);
        write_at(38, row, "今日は晴れ。散歩に行きました");
    }
    write_at(4, 22, "【第１条】  ← ↑ ↓ →キーを押すと入力したい項目に移動出来ます．");
    write_at(4, 23, "【第２条】 入力を開始するには【RETURN】キーを押します．");
    write_at(4, 24, "【第３条】 終了する時は【ESC】キーを押してください．");
    for (int column = 11; column <= 15; column++)
        machine.text.attrs[4 * TEXT_COLUMNS + column - 1] = 0xC7;  // the highlight
    console_cursor_shape(0);
}

BENCHMARK(BM_FrameCopy);

void BM_ComposeFullFrame(benchmark::State& state)
{
    build_diary_screen();
    std::vector<uint32_t> frame(FRAME_PIXELS);
    compose_frame(frame.data(), 0);  // glyphs rendered once, as after the first frame
    int64_t now = 0;
    for (auto _ : state) {
        compose_frame(frame.data(), now += 16'667);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{FRAME_PIXELS * 4});
}
BENCHMARK(BM_ComposeFullFrame);

// The host's usual case: nothing or one row changed since the last frame.
void BM_ComposeUpdateIdle(benchmark::State& state)
{
    build_diary_screen();
    std::vector<uint32_t> frame(FRAME_PIXELS);
    compose_frame(frame.data(), 0);
    for (auto _ : state) {
        FrameRect r = compose_frame_update(frame.data(), 0);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ComposeUpdateIdle);

void BM_ComposeUpdateOneRow(benchmark::State& state)
{
    build_diary_screen();
    std::vector<uint32_t> frame(FRAME_PIXELS);
    compose_frame(frame.data(), 0);
    int n = 0;
    for (auto _ : state) {
        write_at(38, 5 + n % 15, n % 2 ? "雨。家で過ごす" : "晴れ。公園まで散歩した");
        n++;
        FrameRect r = compose_frame_update(frame.data(), 0);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ComposeUpdateOneRow);

// The scroll of the day table: fourteen rows and the bars move by one row.
void BM_ComposeUpdateScroll(benchmark::State& state)
{
    build_diary_screen();
    if (lio_init() != 0) state.SkipWithError("no graphics services");
    std::vector<uint32_t> frame(FRAME_PIXELS);
    compose_frame(frame.data(), 0);
    int n = 0;
    for (auto _ : state) {
        int from = n++ % 2 ? 5 : 4, to = from == 5 ? 4 : 5;
        std::memmove(&machine.text.chars[to * TEXT_COLUMNS],
                     &machine.text.chars[from * TEXT_COLUMNS],
                     14 * TEXT_COLUMNS * sizeof(uint16_t));
        // The bars move through the graphics ROM, which notes the lines it writes.
        move_graphics_rect(BAR_START, from * 16 - 1, BAR_FULL, from * 16 - 1 + 224, BAR_START,
                           to * 16 - 1);
        FrameRect r = compose_frame_update(frame.data(), 0);
        benchmark::DoNotOptimize(r);
    }
    pc98_reset();
}
BENCHMARK(BM_ComposeUpdateScroll);

// Start-up: open the faces, then the first frame renders every glyph it shows.
void BM_FontLoadAndFirstFrame(benchmark::State& state)
{
    build_diary_screen();
    std::vector<uint32_t> frame(FRAME_PIXELS);
    char error[256];
    for (auto _ : state) {
        font_unload();
        if (!font_load(error, sizeof error)) state.SkipWithError(error);
        compose_frame(frame.data(), 0);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_FontLoadAndFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FontLoadOnly(benchmark::State& state)
{
    char error[256];
    for (auto _ : state) {
        font_unload();
        if (!font_load(error, sizeof error)) state.SkipWithError(error);
    }
}
BENCHMARK(BM_FontLoadOnly)->Unit(benchmark::kMillisecond)->Iterations(20);

// The console report plus the ratio the frame budget is stated in.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            double ns = run_ns_per_iteration(run);
            if (ns < 0) continue;
            std::string name = run.run_name.function_name;
            if (name == "BM_FrameCopy") copy_ns = ns;
            if (name == "BM_ComposeFullFrame") compose_ns = ns;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (copy_ns > 0 && compose_ns > 0)
            std::printf("full compose / frame copy = %.2f (budget 5)\n", compose_ns / copy_ns);
    }

  private:
    double copy_ns = 0, compose_ns = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
