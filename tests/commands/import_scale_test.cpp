// diary98 import at scale and cut short: inputs that never end or are far
// too large are read within a small memory and refused whole, an import of
// hundreds of months holds few descriptors, and a kill halfway leaves every
// month whole or untouched, the report so far told, and the same import
// finishing it.
#include <fcntl.h>
#include <sys/resource.h>

#include <csignal>
#include <map>

#include "commands_fixture.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
constexpr bool address_sanitizer = __has_feature(address_sanitizer);
#else
constexpr bool address_sanitizer = false;
#endif

// What prlimit --as gives: a program that tries to hold a large input whole
// fails to, where a program that streams it has room to spare.
void limit_address_space()
{
    constexpr rlim_t megabytes = 64;
    rlimit limit{megabytes << 20, megabytes << 20};
    setrlimit(RLIMIT_AS, &limit);
}

int lines_of(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

bool folder_holds_month_files(const std::filesystem::path& dir)
{
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("nore")) return true;
    return false;
}

using ImportScaleTest = CommandTest;

TEST_F(ImportScaleTest, AnEndlessOrHugeCsvIsReadInLittleMemoryAndRefusedWhole)
{
    if (address_sanitizer) GTEST_SKIP() << "AddressSanitizer takes terabytes of address space";
    // 100 MB within the line limit: 99,999 days of 1 KB, a note of drip's the
    // diary does not take each, all but October's 31 days a day already taken.
    {
        std::ofstream big(dir_ / "big.csv", std::ios::binary);
        big << "date,temperature.value,mood.note\n";
        std::string note(1040, 'x');
        for (int i = 0; i < 99'999; i++) {
            char day[16];
            std::snprintf(day, sizeof day, "2026-10-%02d", i % 31 + 1);
            big << day << ",36." << i % 10 << "," << note << "\n";
        }
    }
    ASSERT_GT(std::filesystem::file_size(dir_ / "big.csv"), 100u << 20);
    Outcome big = run({"import", "big.csv", "--skip-bad"}, limit_address_space);
    EXPECT_EQ(big.status, 1) << big.err.substr(0, 2000);
    EXPECT_EQ(big.out, "./nore12610.dat: 31 days written, a new month\n"
                       "big.csv: days written: 31, kept: 0, skipped: 99968, unchanged: 0\n"
                       "big.csv: columns not kept, with their values: mood.note 99999\n");
    EXPECT_EQ(lines_of(big.err), 100 + 1) << "the first 100 refusals and a count of the rest";
    EXPECT_TRUE(
        big.err.starts_with("diary98 import: big.csv, line 33: the day is already on line 2\n"))
        << big.err.substr(0, 200);
    EXPECT_TRUE(big.err.ends_with("diary98 import: 99868 more refusals not listed\n"))
        << big.err.substr(big.err.size() - std::min<size_t>(big.err.size(), 200));
    std::filesystem::remove(dir_ / "big.csv");
    std::filesystem::remove(month_path({2026, 10}));

    struct Case {
        const char* csv;
        const char* message;
    } cases[] = {
        {"/dev/zero", "/dev/zero, line 1: a row longer than 64 KiB: no diary's CSV\n"},
        {"many.csv", "many.csv, line 100001: more than 100000 lines: no diary's CSV (import it "
                     "in parts)\n"},
    };
    {
        std::ofstream many(dir_ / "many.csv", std::ios::binary);
        many << "date,temperature\n";
        for (int i = 0; i < 100'000; i++) many << ",\n";  // rows without a day
    }
    for (const Case& c : cases) {
        Outcome r = run({"import", c.csv, "--skip-bad"}, limit_address_space);
        EXPECT_EQ(r.status, 1) << c.csv;
        EXPECT_EQ(r.err, std::string("diary98 import: ") + c.message +
                             "diary98 import: nothing written\n");
        EXPECT_FALSE(folder_holds_month_files(dir_)) << c.csv;
    }
}

TEST_F(ImportScaleTest, AtMostAHundredKeptDaysAreListed)
{
    MonthRecords held[5] = {MonthRecords({2026, 6}), MonthRecords({2026, 7}),
                            MonthRecords({2026, 8}), MonthRecords({2026, 9}),
                            MonthRecords({2026, 10})};
    std::string csv = "date,temperature\n";
    for (int m = 0; m < 5; m++) {
        for (int day = 1; day <= 30; day++) {
            held[m].day(day, "36.5");
            char row[32];
            std::snprintf(row, sizeof row, "2026-%02d-%02d,36.6\n", 6 + m, day);
            csv += row;
        }
        write_month({2026, 6 + m}, held[m]);
    }
    write_bytes(dir_ / "in.csv", csv);
    Outcome r = run({"import", "in.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines_of(r.err), 100 + 2) << r.err;
    EXPECT_TRUE(
        r.err.ends_with("diary98 import: 50 more differing fields not listed\n"
                        "diary98 import: 150 days kept as they were (--replace overwrites)\n"))
        << r.err;
}

// One day in each of 600 months from January 1980, and the month file each
// gives in a folder that had none.
struct SixHundredMonths {
    std::string csv = "date,temperature\n";
    std::map<std::string, std::string> files;  // by name

    SixHundredMonths()
    {
        Month m{1980, 1};
        for (int i = 0; i < 600; i++, m = *next_month(m)) {
            csv += month_label(m) + "-01,36.5\n";
            files[month_file_name(m)] = MonthRecords(m).day(1, "36.5").bytes();
        }
    }
};

// The names of a folder and what each holds.
std::map<std::string, std::string> folder_contents(const std::filesystem::path& dir)
{
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        contents[entry.path().filename().string()] = read_bytes(entry.path());
    return contents;
}

TEST_F(ImportScaleTest, SixHundredMonthsComeInWithFewDescriptors)
{
    SixHundredMonths months;
    write_bytes(dir_ / "in.csv", months.csv);
    std::filesystem::create_directory(dir_ / "back");
    Outcome r = run({"import", "in.csv", "--dir", "back"}, [] {
        rlimit limit{256, 256};  // ulimit -n 256
        setrlimit(RLIMIT_NOFILE, &limit);
    });
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    EXPECT_EQ(lines_of(r.out), 600 + 1) << "a line for each month, and the summary";
    EXPECT_TRUE(folder_contents(dir_ / "back") == months.files);
}

// The import with its report going into a pipe that holds a few dozen
// lines: it cannot be done before the test has read the first.
struct RunningImport {
    pid_t pid = -1;
    int report = -1;
};

RunningImport start_import(const std::filesystem::path& dir, const std::filesystem::path& err,
                           const std::vector<std::string>& arguments)
{
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return {};
    fcntl(pipe_ends[1], F_SETPIPE_SZ, 4096);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0 || !std::freopen(err.c_str(), "w", stderr)) _exit(127);
        dup2(pipe_ends[1], STDOUT_FILENO);
        use_english_messages();
        std::vector<char*> argv{const_cast<char*>(DIARY98_BINARY)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(DIARY98_BINARY, argv.data());
        _exit(127);
    }
    close(pipe_ends[1]);
    return {pid, pipe_ends[0]};
}

// Reads on until the report ends (until the first line, when first_line_only).
std::string read_report(int report, bool first_line_only)
{
    std::string text;
    char c;
    while (read(report, &c, 1) == 1) {
        text += c;
        if (first_line_only && c == '\n') break;
    }
    return text;
}

TEST_F(ImportScaleTest, AKillHalfwayLeavesEveryMonthWholeOrUntouchedAndTheSameImportFinishesIt)
{
    SixHundredMonths months;
    write_bytes(dir_ / "in.csv", months.csv);
    std::filesystem::path back = dir_ / "back", err = dir_ / "err.txt";
    for (int signal_number : {SIGKILL, SIGTERM}) {
        std::filesystem::remove_all(back);
        std::filesystem::create_directory(back);
        RunningImport import = start_import(dir_, err, {"import", "in.csv", "--dir", "back"});
        ASSERT_GE(import.pid, 0);
        std::string report = read_report(import.report, true);
        kill(import.pid, signal_number);
        report += read_report(import.report, false);
        close(import.report);
        int status = 0;
        waitpid(import.pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;

        // Each month there is whole, with its day; so is each one reported.
        std::map<std::string, std::string> there = folder_contents(back);
        EXPECT_LT(there.size(), 600u) << "cut short halfway";
        for (const auto& [name, bytes] : there)
            EXPECT_EQ(bytes, months.files[name]) << name << " after signal " << signal_number;
        EXPECT_GE(static_cast<int>(there.size()), lines_of(report));
        EXPECT_GE(lines_of(report), 1);
        for (size_t at = 0; (at = report.find("back/", at)) != std::string::npos; at++)
            EXPECT_TRUE(there.count(report.substr(at + 5, report.find(':', at) - at - 5)))
                << report;
        if (signal_number == SIGTERM) {
            EXPECT_EQ(read_bytes(err), "diary98 import: stopped by SIGTERM after " +
                                           std::to_string(there.size()) +
                                           " of 600 months; running the same import again "
                                           "finishes it\n");
        }

        Outcome again = run({"import", "in.csv", "--dir", "back"});
        EXPECT_EQ(again.status, 0) << again.err.substr(0, 2000);
        EXPECT_EQ(lines_of(again.out), 600 - static_cast<int>(there.size()) + 1);
        EXPECT_TRUE(folder_contents(back) == months.files);
    }
}

}  // namespace
