// How the import's work grows with the months: the month store's file calls
// counted, as the fault hook sees them, for imports of 12, 60 and 240
// months. Each kind of call grows by the same number for every month more,
// and the folder is read once however many months there are (each open
// read it whole before, so an import of n months read n times n names).
// The time these take is the benchmark's (bench/tools_bench.cpp).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/subcommands.h"
#include "month/month_store.h"
#include "temp_folder.h"

namespace {

constexpr size_t call_kinds = static_cast<size_t>(StoreCall::list) + 1;
using CallCounts = std::array<long, call_kinds>;
CallCounts counted{};

int count_call(StoreCall call, size_t*)
{
    counted[static_cast<size_t>(call)]++;
    return 0;
}

// Standard output and error go nowhere while the import reports its months.
class Silenced {
  public:
    Silenced()
    {
        std::fflush(nullptr);
        out_ = dup(STDOUT_FILENO);
        err_ = dup(STDERR_FILENO);
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        close(null);
    }
    ~Silenced()
    {
        std::fflush(nullptr);
        dup2(out_, STDOUT_FILENO);
        dup2(err_, STDERR_FILENO);
        close(out_);
        close(err_);
    }
    Silenced(const Silenced&) = delete;
    Silenced& operator=(const Silenced&) = delete;

  private:
    int out_, err_;
};

enum class Folder { empty, holding_the_months, holding_the_same };

// One day in each of `months` months from January 1980, and the folder as
// the case has it before the import.
std::string prepare(const std::filesystem::path& dir, int months, Folder folder)
{
    std::string csv = "date,temperature,sex\n";
    Month m{1980, 1};
    for (int i = 0; i < months; i++, m = *next_month(m)) {
        csv += month_label(m) + "-01,36.5,1\n";
        if (folder == Folder::empty) continue;
        DayRecord records[MONTH_RECORDS] = {};
        stamp_dates(records, m);
        std::memcpy(records[0].temperature_text, "36.5", 4);
        if (folder == Folder::holding_the_same) records[0].sex_text[0] = '1';
        std::ofstream(dir / month_file_name(m), std::ios::binary)
            .write(reinterpret_cast<const char*>(records), MONTH_FILE_SIZE);
    }
    std::ofstream(dir / "in.csv") << csv;
    return (dir / "in.csv").string();
}

CallCounts calls_of_import(int months, Folder folder)
{
    TempFolder dir("diary98-growth");
    std::string csv = prepare(dir.path(), months, folder);
    std::vector<std::string> arguments{"diary98 import", csv, "--dir", dir.path().string()};
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    counted = {};
    month_store_fault = count_call;
    int status;
    {
        Silenced quiet;
        status = run_import(static_cast<int>(argv.size()) - 1, argv.data());
    }
    month_store_fault = nullptr;
    EXPECT_EQ(status, EXIT_DONE) << months << " months";
    return counted;
}

TEST(ImportGrowth, EachMonthMoreCostsTheSameCallsAndTheFolderIsReadOnce)
{
    const struct {
        Folder folder;
        const char* name;
        long listings;
    } cases[] = {
        {Folder::empty, "into an empty folder", 0},
        {Folder::holding_the_months, "a day more into each month held", 1},
        {Folder::holding_the_same, "again, nothing to change", 1},
    };
    constexpr int sizes[] = {12, 60, 240};
    for (const auto& c : cases) {
        CallCounts at[3];
        for (int i = 0; i < 3; i++) at[i] = calls_of_import(sizes[i], c.folder);
        for (size_t kind = 0; kind < call_kinds; kind++) {
            // The same calls for each month from the first size to the second as from the second to
            // the third.
            long first = at[1][kind] - at[0][kind], second = at[2][kind] - at[1][kind];
            EXPECT_EQ(first * (sizes[2] - sizes[1]), second * (sizes[1] - sizes[0]))
                << c.name << ", call kind " << kind << ": " << at[0][kind] << ", " << at[1][kind]
                << ", " << at[2][kind];
        }
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(at[i][static_cast<size_t>(StoreCall::list)], c.listings)
                << c.name << ", " << sizes[i] << " months";
    }
}

}  // namespace
