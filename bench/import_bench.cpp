// What `diary98 import` costs at 12, 120, 600 and 2400 months (one to two
// hundred years, every day filled in), run in this process as the
// subcommand runs, the month store's saves and their flushes to the disk
// included: into an empty folder (every month new), over the months the
// folder holds with every month's days changed (--replace), and the same
// CSV again (nothing to change). per_month is the time of one month, on
// the clock (the flushes wait for the disk); it
// stays the same from 12 to 2400 months when the import is linear in the
// months. peak_heap is the most the import held at once of what it
// allocated (new and delete), past what it held before.
//
//   build-perf/import_bench [--benchmark_repetitions=5]
//
// The folders are made under TMPDIR (default /tmp): its file system's
// flushes are most of the figures.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "commands/subcommands.h"
#include "month/month_format.h"

// --- the heap the import holds ----------------------------------------------------

namespace {
std::atomic<long> heap_now{0}, heap_peak{0};

void* counted_allocation(size_t size)
{
    // A header before each block remembers its size.
    auto* block = static_cast<size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (!block) throw std::bad_alloc();
    *block = size;
    long now = heap_now += static_cast<long>(size);
    for (long peak = heap_peak; now > peak && !heap_peak.compare_exchange_weak(peak, now);) {}
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

void counted_release(void* p)
{
    if (!p) return;
    auto* block = reinterpret_cast<size_t*>(static_cast<char*>(p) - sizeof(std::max_align_t));
    heap_now -= static_cast<long>(*block);
    std::free(block);
}
}  // namespace

void* operator new(size_t size) { return counted_allocation(size); }
void* operator new[](size_t size) { return counted_allocation(size); }
void operator delete(void* p) noexcept { counted_release(p); }
void operator delete[](void* p) noexcept { counted_release(p); }
void operator delete(void* p, size_t) noexcept { counted_release(p); }
void operator delete[](void* p, size_t) noexcept { counted_release(p); }

namespace {

// --- the CSV and the folders --------------------------------------------------------

// 朝は少し寒い〜体温を測って病院へ行く and よく眠れた, as the export writes them.
constexpr const char* diary_texts[] = {"朝は少し寒い〜体温を測って病院へ行く", "よく眠れた"};

constexpr Month first_month{1900, 1};

// Every day of `months` months from January 1900: a 28-day cycle of
// temperatures, a SEX every fourth day, a diary text each day. variant
// changes every day's temperature, so that each import of the other variant
// changes every month.
std::string csv_of(int months, int variant)
{
    std::string csv = "date,temperature,sex,diary\r\n";
    int day_of_cycle = 0;
    Month m = first_month;
    for (int i = 0; i < months; i++, m = *next_month(m)) {
        for (int day = 1; day <= days_in_month_of(m.year, m.month); day++, day_of_cycle++) {
            int hundredths = (day_of_cycle % 28 < 14 ? 3625 : 3670) + day % 11 + variant * 20;
            char row[64];
            std::snprintf(row, sizeof row, "%s-%02d,%d.%02d,%s,", month_label(m).c_str(), day,
                          hundredths / 100, hundredths % 100, day % 4 == 1 ? "1" : "");
            csv += row;
            csv += diary_texts[day % 2];
            csv += "\r\n";
        }
    }
    return csv;
}

struct ImportFolder {
    std::filesystem::path dir, months;
    std::string csv[2];

    explicit ImportFolder(int month_count)
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/diary98-bench-XXXXXX";
        dir = mkdtemp(pattern.data());
        months = dir / "months";
        std::filesystem::create_directory(months);
        for (int variant = 0; variant < 2; variant++) {
            csv[variant] = (dir / ("in" + std::to_string(variant) + ".csv")).string();
            std::ofstream(csv[variant], std::ios::binary) << csv_of(month_count, variant);
        }
    }
    ~ImportFolder() { std::filesystem::remove_all(dir); }
    ImportFolder(const ImportFolder&) = delete;
    ImportFolder& operator=(const ImportFolder&) = delete;

    void empty_months() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(months))
            std::filesystem::remove(entry.path());
    }
};

// diary98 import CSV --dir MONTHS [--replace], its reports silenced; its status.
int import(const ImportFolder& folder, int variant, bool replace)
{
    std::vector<std::string> arguments{"diary98 import", folder.csv[variant], "--dir",
                                       folder.months.string()};
    if (replace) arguments.push_back("--replace");
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    int out = dup(STDOUT_FILENO), err = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    close(null);
    int status = run_import(static_cast<int>(argv.size()) - 1, argv.data());
    std::fflush(nullptr);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    close(out);
    close(err);
    return status;
}

enum class Start { empty_folder, every_month_changed, nothing_to_change };

void run_imports(benchmark::State& state, Start start)
{
    int months = static_cast<int>(state.range(0));
    ImportFolder folder(months);
    if (start != Start::empty_folder && import(folder, 0, false) != 0)
        state.SkipWithError("the first import failed");
    long peak = 0;
    int variant = 0;
    for (auto _ : state) {
        if (start == Start::empty_folder) {
            state.PauseTiming();
            folder.empty_months();
            state.ResumeTiming();
        }
        if (start == Start::every_month_changed) variant = 1 - variant;
        long before = heap_now;
        heap_peak = before;
        if (import(folder, variant, start == Start::every_month_changed) != 0)
            state.SkipWithError("the import failed");
        peak = std::max(peak, heap_peak - before);
    }
    state.counters["months"] = months;
    state.counters["per_month"] = benchmark::Counter(
        months, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_heap"] = benchmark::Counter(
        static_cast<double>(peak), benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}

void BM_ImportIntoEmptyFolder(benchmark::State& state) { run_imports(state, Start::empty_folder); }
void BM_ImportChangingEveryMonth(benchmark::State& state)
{
    run_imports(state, Start::every_month_changed);
}
void BM_ImportNothingToChange(benchmark::State& state)
{
    run_imports(state, Start::nothing_to_change);
}

void at_each_size(benchmark::internal::Benchmark* b)
{
    for (int months : {12, 120, 600, 2400}) b->Arg(months);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_ImportIntoEmptyFolder)->Apply(at_each_size);
BENCHMARK(BM_ImportChangingEveryMonth)->Apply(at_each_size);
BENCHMARK(BM_ImportNothingToChange)->Apply(at_each_size);

}  // namespace

BENCHMARK_MAIN();
