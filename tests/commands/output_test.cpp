// Where export's CSV and the chart go: a new file renamed over a regular
// one, what is there otherwise written in place or refused, never replaced;
// nothing left behind when a signal ends the run; standard output refused
// when it was closed.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <csignal>

#include "commands_fixture.h"

namespace {

constexpr Month october{2026, 10};

using OutputTest = CommandTest;

const std::string october_csv = "date,temperature,sex,diary\r\n2026-10-01,36.5,,\r\n";

TEST_F(OutputTest, APipeIsWrittenInPlaceAndStaysAPipe)
{
    write_month(october, MonthRecords(october).day(1, "36.5"));
    ASSERT_EQ(mkfifo((dir_ / "out.csv").c_str(), 0600), 0);
    // A reader already there, so that the export's open of the pipe goes on.
    int reader = open((dir_ / "out.csv").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    Outcome r = run({"export", "-o", "out.csv"});
    std::string got(4096, '\0');
    ssize_t n = read(reader, got.data(), got.size());
    close(reader);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(got.substr(0, static_cast<size_t>(std::max<ssize_t>(n, 0))), october_csv);
    EXPECT_EQ(std::filesystem::status(dir_ / "out.csv").type(), std::filesystem::file_type::fifo);
}

TEST_F(OutputTest, AFolderOrALinkToAFileIsRefusedAndLeftAsItIs)
{
    write_month(october, MonthRecords(october).day(1, "36.5"));
    write_bytes(dir_ / "precious.txt", "mine");
    std::filesystem::create_symlink("precious.txt", dir_ / "link.csv");
    std::filesystem::create_symlink("precious.txt", dir_ / "link.pdf");
    std::filesystem::create_directory(dir_ / "folder.csv");
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"export", "-o", "link.csv"},
         "link.csv: a symbolic link to a file, which is not written through (name the file "
         "itself)"},
        {{"chart", "2026-10", "-o", "link.pdf"}, "link.pdf: a symbolic link to a file"},
        {{"export", "-o", "folder.csv"}, "folder.csv: a folder"},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.arguments);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(read_bytes(dir_ / "precious.txt"), "mine");
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "link.csv"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "link.pdf"));
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "folder.csv"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 5)
        << "nothing else made";
}

TEST_F(OutputTest, ClosedStandardOutputIsRefusedUnlessTheOutputIsNamed)
{
    write_month(october, MonthRecords(october).day(1, "36.5"));
    auto close_standard_output = [] { close(STDOUT_FILENO); };

    Outcome nowhere = run({"export"}, close_standard_output);
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_EQ(nowhere.err, "diary98 export: standard output is closed; name a file with -o\n");

    Outcome named = run({"export", "-o", "out.csv"}, close_standard_output);
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(read_bytes(dir_ / "out.csv"), october_csv);
    // The chart's file never takes the closed descriptor, where its name is printed.
    Outcome chart = run({"chart", "2026-10"}, close_standard_output);
    EXPECT_EQ(chart.status, 0) << chart.err;
    std::string pdf = read_bytes(dir_ / "chart-2026-10-2026-10.pdf");
    EXPECT_TRUE(pdf.starts_with("%PDF-")) << pdf.substr(0, 40);
    EXPECT_EQ(pdf.find("chart-2026-10"), std::string::npos);
}

// The program started in the test's folder, not waited for.
pid_t start(const std::filesystem::path& dir, const std::vector<std::string>& arguments)
{
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        if (chdir(dir.c_str()) != 0 || null < 0) _exit(127);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(DIARY98_BINARY)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(DIARY98_BINARY, argv.data());
        _exit(127);
    }
    return pid;
}

// Waits (at most a minute) until a name starting with prefix appears in the
// watched folder.
bool name_appears(int watch, const std::string& prefix)
{
    alignas(inotify_event) char events[4096];
    pollfd p{watch, POLLIN, 0};
    while (poll(&p, 1, 60'000) == 1) {
        ssize_t n = read(watch, events, sizeof events);
        for (ssize_t at = 0; at < n;) {
            auto* e = reinterpret_cast<inotify_event*>(events + at);
            if (e->len > 0 && std::string(e->name).starts_with(prefix)) return true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    return false;
}

class SignalTest : public OutputTest {
  protected:
    void write_ten_years() const
    {
        for (int year = 2017; year <= 2026; year++)
            for (int month = 1; month <= 12; month++)
                write_month({year, month}, MonthRecords({year, month}).day(1, "36.5"));
    }
    size_t names() const
    {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir_), {}));
    }
    // Starts the chart, and ends it by the signal once a new file whose name
    // starts with prefix is there.
    void chart_until(const std::string& prefix, int signal_number, const char* output) const
    {
        int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(inotify_add_watch(watch, dir_.c_str(), IN_CREATE), 0);
        pid_t pid = start(dir_, {"chart", "2017-01", "2026-12", "-o", output});
        bool caught = name_appears(watch, prefix);
        close(watch);
        kill(pid, signal_number);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(caught) << "the chart made no new file " << prefix << "...";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number)
            << "the chart was done before the signal came (status " << status << ")";
    }
};

TEST_F(SignalTest, ASignalWhileTheChartIsDrawnLeavesTheFormerChartAndNothingElse)
{
    // Ten years, drawn for long enough to be caught at it.
    write_ten_years();
    write_bytes(dir_ / "c.pdf", "the former chart");
    size_t before = names();
    for (int signal_number : {SIGINT, SIGTERM}) {
        chart_until("c.pdf.", signal_number, "c.pdf");
        EXPECT_EQ(read_bytes(dir_ / "c.pdf"), "the former chart");
        EXPECT_EQ(names(), before) << "its new file is gone";
    }
}

// A PNG a page: the pages written before the signal are there whole, the
// one being written is not there at all.
TEST_F(SignalTest, ASignalWhileAPngPageIsWrittenLeavesThePagesBeforeItWhole)
{
    write_ten_years();
    size_t before = names();
    chart_until("c-3.png.", SIGTERM, "c.png");
    for (const char* page : {"c-1.png", "c-2.png"}) {
        std::string bytes = read_bytes(dir_ / page);
        EXPECT_TRUE(bytes.starts_with("\x89PNG") &&
                    bytes.ends_with(std::string("IEND\xae\x42\x60\x82")))
            << page << " is not whole";
    }
    EXPECT_EQ(names(), before + 2) << "c-1.png and c-2.png, nothing else";
}

}  // namespace
