// What the subcommands cost on month files with every day filled in (a
// reading, a diary text, a period of five days every 28): the export of ten
// years as one CSV; `diary98 chart` of 12 and 120 months (the longest range
// it takes) as PDF, PNG and SVG, run in this process as the command runs it,
// files read and written; and the chart's drawing alone, from days in memory
// to /dev/null, at 12, 120, 600 and 2400 months, with the time and the
// instructions per month (the instructions, unlike the time, stay the same
// on a busy machine) and the peak memory of a process that draws it once.
//
//   build-perf/tools_bench [--benchmark_repetitions=5]
//   build-perf/tools_bench --benchmark_filter='Draw.*/(12|120)$'   # the quick ones
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "commands/chart.h"
#include "commands/subcommands.h"
#include "instruction_counter.h"
#include "month/month_format.h"
#include "month/temperature_scale.h"
#include "sjis/shift_jis.h"

namespace {

// A day of a 28-day cycle: low near 36.3, high near 36.75 from its 15th day.
struct FilledDay {
    int hundredths;
    std::string sex, diary;  // UTF-8
};
FilledDay filled_day(int day_count)
{
    int cycle_day = day_count % 28;
    int hundredths = (cycle_day < 14 ? 3625 : 3670) + (day_count * 7) % 11;
    std::string diary = cycle_day < 5        ? "生理" + std::to_string(cycle_day + 1) + "日目"
                        : day_count % 2 == 0 ? "朝は少し寒い〜体温を測って病院へ行く"
                                             : "よく眠れた";
    return {hundredths, day_count % 4 == 1 ? "1" : "", diary};
}

void write_month(const std::filesystem::path& dir, Month m, int first_day_count)
{
    DayRecord records[MONTH_RECORDS] = {};
    stamp_dates(records, m);
    for (int i = 0; i < days_in_month_of(m.year, m.month); i++) {
        DayRecord& r = records[i];
        FilledDay d = filled_day(first_day_count + i);
        std::string temperature = std::to_string(d.hundredths / 100) + "." +
                                  std::to_string(d.hundredths / 10 % 10) +
                                  std::to_string(d.hundredths % 10);
        std::memcpy(r.temperature_text, temperature.data(), temperature.size());
        std::memcpy(r.sex_text, d.sex.data(), d.sex.size());
        std::string diary = encode_sjis(d.diary).sjis;
        std::memcpy(r.diary_text, diary.data(), diary.size());
        bool out_of_range;
        r.bar_end = bar_end_for_temperature(r.temperature_text, &out_of_range);
    }
    std::ofstream(dir / month_file_name(m), std::ios::binary)
        .write(reinterpret_cast<const char*>(records), MONTH_FILE_SIZE);
}

constexpr Month first_of_ten_years{2017, 1};

struct TenYears {
    std::filesystem::path dir;
    TenYears()
    {
        char name[] = "/tmp/diary98-bench-XXXXXX";
        dir = mkdtemp(name);
        int day_count = 0;
        for (std::optional<Month> m = first_of_ten_years; m && *m <= Month{2026, 12};
             m = next_month(*m)) {
            write_month(dir, *m, day_count);
            day_count += days_in_month_of(m->year, m->month);
        }
    }
    ~TenYears() { std::filesystem::remove_all(dir); }
};

TenYears& ten_years()
{
    static TenYears folder;
    return folder;
}

// What a subcommand prints (the PNG pages' names) goes to /dev/null while
// it runs, not among the figures.
struct QuietOutput {
    int saved = dup(STDOUT_FILENO);
    QuietOutput()
    {
        std::fflush(stdout);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietOutput()
    {
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }
};

// The time and the millions of instructions a month of the chart takes.
void count_per_month(benchmark::State& state, int months, uint64_t instructions)
{
    state.counters["months"] = months;
    state.counters["per_month"] = benchmark::Counter(
        months, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (instructions > 0)
        state.counters["Minstr_per_month"] = static_cast<double>(instructions) / 1e6 / months /
                                             static_cast<double>(state.iterations());
}

// Runs the subcommand in each iteration; gives the instructions all took.
uint64_t run(benchmark::State& state, int (*command)(int, char**),
             std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    QuietOutput quiet;
    InstructionCounter counter;
    if (counter.works()) counter.start();
    for (auto _ : state) {
        std::vector<char*> copy = argv;  // getopt_long reorders what it is given
        if (command(static_cast<int>(copy.size()) - 1, copy.data()) != 0)
            state.SkipWithError("the subcommand failed");
    }
    return counter.works() ? counter.stop() : 0;
}

void BM_Export120Months(benchmark::State& state)
{
    std::string dir = ten_years().dir.string();
    run(state, run_export, {"diary98 export", "--dir", dir, "-o", dir + "/all.csv"});
}
BENCHMARK(BM_Export120Months)->Unit(benchmark::kMillisecond);

constexpr const char* endings[] = {".pdf", ".png", ".svg"};

// diary98 chart of the last range(1) months of the ten years, as endings[range(0)].
void BM_ChartCommand(benchmark::State& state)
{
    int months = static_cast<int>(state.range(1));
    std::string dir = ten_years().dir.string();
    std::string from = months == 12 ? "2026-01" : "2017-01";
    uint64_t instructions = run(state, run_chart,
                                {"diary98 chart", "--dir", dir, from, "2026-12", "-o",
                                 dir + "/chart" + endings[state.range(0)]});
    count_per_month(state, months, instructions);
}
BENCHMARK(BM_ChartCommand)
    ->ArgNames({"format", "months"})
    ->ArgsProduct({{0, 1, 2}, {12, 120}})
    ->Unit(benchmark::kMillisecond);

// The chart of months from 1900-01, every day filled in, as the command
// reads it from month files.
const Chart& chart_in_memory(int months)
{
    static std::map<int, Chart> charts;
    auto [at, made] = charts.try_emplace(months);
    Chart& chart = at->second;
    if (!made) return chart;
    std::optional<Month> m = Month{FIRST_YEAR, 1};
    chart.from = *m;
    for (int i = 0, day_count = 0; i < months; i++, m = next_month(*m)) {
        chart.to = *m;
        for (int day = 1; day <= days_in_month_of(m->year, m->month); day++, day_count++) {
            FilledDay d = filled_day(day_count);
            chart.days.push_back({*m, day, d.hundredths / 100.0, d.sex, d.diary});
        }
    }
    read_shifts_and_cycles(&chart, default_period_words);
    return chart;
}

bool draw_to(int fd, const Chart& chart, ChartFormat format)
{
    std::string error;
    if (format != ChartFormat::png) return draw_chart(chart, fd, format, &error);
    auto each_page = [fd](int, int, const OutputFill& fill, std::string* why) {
        return fill(fd, why);
    };
    return draw_png_pages(chart, each_page, &error);
}

// The peak resident memory, in MB, of a process that draws the chart once.
double peak_memory_mb(const Chart& chart, ChartFormat format, int fd)
{
    pid_t pid = fork();
    if (pid == 0) _exit(draw_to(fd, chart, format) ? 0 : 1);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

constexpr ChartFormat formats[] = {ChartFormat::pdf, ChartFormat::png, ChartFormat::svg};

// The drawing alone: pages laid out, drawn and encoded, written to /dev/null.
void BM_DrawChart(benchmark::State& state)
{
    int months = static_cast<int>(state.range(1));
    ChartFormat format = formats[state.range(0)];
    const Chart& chart = chart_in_memory(months);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    InstructionCounter counter;
    if (counter.works()) counter.start();
    for (auto _ : state)
        if (!draw_to(null, chart, format)) state.SkipWithError("the chart was not drawn");
    uint64_t instructions = counter.works() ? counter.stop() : 0;
    state.counters["peak_MB"] = peak_memory_mb(chart, format, null);
    close(null);
    count_per_month(state, months, instructions);
}
BENCHMARK(BM_DrawChart)
    ->ArgNames({"format", "months"})
    ->ArgsProduct({{0, 1, 2}, {12, 120}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawChart)
    ->ArgNames({"format", "months"})
    ->ArgsProduct({{0, 1, 2}, {600, 2400}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
