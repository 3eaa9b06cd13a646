// What the subcommands cost on ten years of month files (120 months, every
// day filled in): the export of all of them as one CSV, and charts of twelve
// months and of all 120 as PDF. Each runs the subcommand in this process, as
// `diary98 export` and `diary98 chart` run it, file writing included.
//
//   build-perf/tools_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "month/month_format.h"
#include "screen/graph.h"
#include "tools/subcommands.h"

namespace {

// 朝は少し寒い〜体温を測って病院へ行く (18 characters) and よく眠れた.
constexpr const char* diary_texts[] = {
    "\x92\xa9\x82\xcd\x8f\xad\x82\xb5\x8a\xa6\x82\xa2\x81`\x91\xcc\x89\xb7\x82\xf0\x91\xaa\x82"
    "\xc1\x82\xc4\x95"
    "a\x89@\x82\xd6\x8ds\x82\xad",
    "\x82\xe6\x82\xad\x96\xb0\x82\xea\x82\xbd",
};

// A month of a 28-day cycle: low near 36.3, high near 36.75 from day 15.
void write_month(const std::filesystem::path& dir, Month m, int first_day_of_cycle)
{
    DayRecord records[MONTH_RECORDS] = {};
    stamp_dates(records, m);
    int days = days_in_month_of(m.year, m.month);
    for (int i = 0; i < days; i++) {
        DayRecord& r = records[i];
        int cycle_day = (first_day_of_cycle + i) % 28;
        int hundredths = (cycle_day < 14 ? 3625 : 3670) + (i * 7) % 11;
        std::snprintf(reinterpret_cast<char*>(r.temperature_text), sizeof r.temperature_text,
                      "%d.%02d", hundredths / 100, hundredths % 100);
        if (i % 4 == 1) r.sex_text[0] = '1';
        const char* text = diary_texts[i % 2];
        std::memcpy(r.diary_text, text, std::strlen(text));
        bool out_of_range;
        r.bar_end = bar_end_for_temperature(r.temperature_text, &out_of_range);
    }
    std::ofstream(dir / month_file_name(m), std::ios::binary)
        .write(reinterpret_cast<const char*>(records), MONTH_FILE_SIZE);
}

struct TenYears {
    std::filesystem::path dir;
    TenYears()
    {
        char name[] = "/tmp/diary98-bench-XXXXXX";
        dir = mkdtemp(name);
        int day = 0;
        for (std::optional<Month> m = Month{2017, 1}; m && *m <= Month{2026, 12};
             m = next_month(*m)) {
            write_month(dir, *m, day);
            day += days_in_month_of(m->year, m->month);
        }
    }
    ~TenYears() { std::filesystem::remove_all(dir); }
};

TenYears& ten_years()
{
    static TenYears folder;
    return folder;
}

void run(benchmark::State& state, int (*command)(int, char**), std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        std::vector<char*> copy = argv;  // getopt_long reorders what it is given
        if (command(static_cast<int>(copy.size()) - 1, copy.data()) != 0)
            state.SkipWithError("the subcommand failed");
    }
}

void BM_Export120Months(benchmark::State& state)
{
    std::string dir = ten_years().dir.string();
    run(state, run_export, {"diary98 export", "--dir", dir, "-o", dir + "/all.csv"});
}
BENCHMARK(BM_Export120Months)->Unit(benchmark::kMillisecond);

void BM_Chart12MonthsPdf(benchmark::State& state)
{
    std::string dir = ten_years().dir.string();
    run(state, run_chart,
        {"diary98 chart", "--dir", dir, "2026-01", "2026-12", "-o", dir + "/year.pdf"});
}
BENCHMARK(BM_Chart12MonthsPdf)->Unit(benchmark::kMillisecond);

void BM_Chart120MonthsPdf(benchmark::State& state)
{
    std::string dir = ten_years().dir.string();
    run(state, run_chart,
        {"diary98 chart", "--dir", dir, "2017-01", "2026-12", "-o", dir + "/all.pdf"});
}
BENCHMARK(BM_Chart120MonthsPdf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
