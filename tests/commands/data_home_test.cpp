// --data-home on every subcommand: the desktop menu's folder, found by the
// window's rule, and refused beside another folder or a month file by path.
#include <sys/stat.h>

#include "commands_fixture.h"

namespace {

// Runs import, export and chart with --data-home and checks which folder they use, what they
// create there and when they refuse. Each test gets a fresh home folder inside its own temporary
// folder and passes it to the program through HOME and XDG_DATA_HOME, so the real home of the user
// running the suite is not used. Results are read from the exit status, the two output streams and
// the files left behind.
constexpr Month november{2026, 11}, december{2026, 12};

// Only the home folder itself is made beforehand. .local and what lies below it are left out, so
// their presence after a run shows that the program made them.
class DataHomeTest : public CommandTest {
  protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        std::filesystem::create_directory(home_);
    }
    // The desktop session's variables with XDG_DATA_HOME unset (an empty one
    // counts as unset), or set to the given folder.
    Environment session(const std::string& xdg_data_home = "") const
    {
        return {{"HOME", home_.string()}, {"XDG_DATA_HOME", xdg_data_home}};
    }
    // Built from dir_, which the base class has set by then; menu_folder_ in turn needs home_, so
    // the order of these two matters.
    std::filesystem::path home_ = dir_ / "home";
    std::filesystem::path menu_folder_ = home_ / ".local" / "share" / "diary98";
};

// The import comes first because the export and the chart read the months it stores.
TEST_F(DataHomeTest, ImportExportAndChartUseTheMenusFolder)
{
    write_bytes(dir_ / "days.csv", "date,temperature,sex,diary\n2026-11-30,36.4,,\n"
                                   "2026-12-01,36.7,1,\n");
    Outcome imported = run({"import", "days.csv", "--data-home"}, session());
    ASSERT_EQ(imported.status, 0) << imported.err;
    // Made as the window makes it, private to the user.
    struct stat st {};
    ASSERT_EQ(stat(menu_folder_.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits,
    // so 0700 must match exactly.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_TRUE(std::filesystem::exists(menu_folder_ / month_file_name(november)));
    EXPECT_TRUE(std::filesystem::exists(menu_folder_ / month_file_name(december)));
    EXPECT_FALSE(std::filesystem::exists(month_path(december))) << "nothing in the current folder";

    // The month argument narrows the output to December: the 30 November row, imported by the same
    // command, must not appear.
    Outcome exported = run({"export", "--data-home", "2026-12"}, session());
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, "date,temperature,sex,diary\r\n2026-12-01,36.7,1,\r\n");

    Outcome chart = run({"chart", "--data-home", "-o", "c.pdf"}, session());
    EXPECT_EQ(chart.status, 0) << chart.err;
    EXPECT_TRUE(std::filesystem::exists(dir_ / "c.pdf")) << "the output goes where it is named";
}

// HOME is set here too, so finding the months under xdg shows that XDG_DATA_HOME goes before it.
// The folder is first left missing, to see that reading commands report it and don't create it,
// and only then made by the test.
TEST_F(DataHomeTest, XdgDataHomeNamesTheFolderAndAMissingOneHoldsNoMonths)
{
    std::filesystem::path xdg = dir_ / "xdg";
    Outcome none = run({"export", "--data-home"}, session(xdg.string()));
    EXPECT_NE(none.err.find("no month files in " + (xdg / "diary98").string()), std::string::npos)
        << none.err;
    Outcome no_chart = run({"chart", "--data-home"}, session(xdg.string()));
    EXPECT_EQ(no_chart.status, 1);
    EXPECT_NE(no_chart.err.find("no month files in"), std::string::npos) << no_chart.err;
    EXPECT_FALSE(std::filesystem::exists(xdg)) << "a command that only reads makes no folder";

    std::filesystem::create_directories(xdg / "diary98");
    write_bytes(xdg / "diary98" / month_file_name(november),
                MonthRecords(november).day(2, "36.2").bytes());
    Outcome r = run({"export", "--data-home"}, session(xdg.string()));
    EXPECT_EQ(r.status, 0) << r.err;
    // Only day 2 was filled in, and the dated but empty days of November give no rows.
    EXPECT_EQ(r.out, "date,temperature,sex,diary\r\n2026-11-02,36.2,,\r\n");
}

TEST_F(DataHomeTest, BesideDirOrAMonthFileItIsRefusedAndNothingIsMade)
{
    write_bytes(dir_ / "days.csv", "date,temperature,sex,diary\n2026-12-01,36.7,,\n");
    // With a real month in the current folder, --dir . and the FILE argument both name something
    // usable, so the refusal can come only from the combination. Its 36.5 differs from the 36.7 in
    // days.csv, which would show if the import had gone ahead.
    write_month(december, MonthRecords(december).day(1, "36.5"));
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"export", "--data-home", "--dir", "."},
         "--dir and --data-home name two folders: give one"},
        {{"chart", "-d", ".", "--data-home"}, "--dir and --data-home name two folders: give one"},
        {{"import", "days.csv", "--data-home", "--dir", "."},
         "--dir and --data-home name two folders: give one"},
        {{"export", "--data-home", month_file_name(december)},
         "a month FILE names its own folder: give FILE or --data-home, not both"},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.arguments, session());
        EXPECT_EQ(r.status, 2) << c.arguments[0];
        EXPECT_EQ(r.out, "") << c.arguments[0];
        EXPECT_EQ(r.err, "diary98 " + c.arguments[0] + ": " + c.message + "\n");
        // Checked after each run, so a folder made too early is blamed on the command that made
        // it.
        EXPECT_FALSE(std::filesystem::exists(home_ / ".local")) << c.arguments[0];
    }
    EXPECT_EQ(read_bytes(month_path(december)), MonthRecords(december).day(1, "36.5").bytes());
}

}  // namespace
