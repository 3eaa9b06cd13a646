// The month file: its name and length of month, loading files of every
// length, creating and deleting a new month, and saving.
#include "diary_fixture.h"

namespace {

using MonthFileTest = DiaryTest;

TEST(MonthLength, GregorianCalendar)
{
    // Century years decide the leap rule: 100 is 2000 and 500 is 2400, both leap, while 0 is 1900
    // and 200 is 2100, both not. Months outside 1 to 12 give 30 days.
    struct Case {
        int16_t year;  // minus 1900
        int8_t month;
        int16_t days;
    } cases[] = {
        {93, 2, 28},  {96, 2, 29},  {100, 2, 29}, {200, 2, 28}, {126, 2, 28},
        {128, 2, 29}, {93, 4, 30},  {93, 12, 31}, {93, 1, 31},  {93, 11, 30},
        {93, 0, 30},  {93, 13, 30}, {93, -1, 30}, {0, 2, 28},   {500, 2, 29},
    };
    for (const Case& c : cases)
        EXPECT_EQ(month_length(c.year, c.month), c.days) << c.year + 1900 << "-" << int(c.month);
}

TEST(MonthFileName, YearMinus1900WithAllItsDigitsAndTwoDigitMonthInTheFolder)
{
    // The year part is year minus 1900 without padding: 1993 gives 93, 2000 gives 100 and 1900
    // gives a single 0, hence nore005.dat. A slash is put in just where a folder is named and does
    // not end in one.
    struct Case {
        int16_t year;
        uint8_t month;
        const char* folder;
        const char* path;
    } cases[] = {
        {1993, 5, "", "nore9305.dat"},
        {1999, 12, "", "nore9912.dat"},
        {1995, 1, "", "nore9501.dat"},
        {2000, 5, "", "nore10005.dat"},
        {2026, 12, "months", "months/nore12612.dat"},
        {2100, 2, "/a/b/", "/a/b/nore20002.dat"},
        {1900, 5, "/", "/nore005.dat"},
    };
    for (const Case& c : cases) {
        // Clears the folder and path of the case before, so that a name left over cannot pass for
        // a new one.
        reset_all_state();
        diary.month = Month{c.year, c.month};
        std::strcpy(diary.opening.folder, c.folder);
        build_month_file_name();
        EXPECT_STREQ(diary.month_file_path, c.path);
    }
}

TEST_F(MonthFileTest, NewMonthIsCreatedEmptyAndGetsItsDates)
{
    for (bool save : {true, false}) {
        SCOPED_TRACE(save ? "saved" : "quit");
        Script s;
        s.wait_ms(10).check([] {
            EXPECT_TRUE(exists("nore12611.dat"));
            // The file is there from the start but stays at zero bytes until a save; the dates
            // exist in memory alone.
            EXPECT_EQ(std::filesystem::file_size("nore12611.dat"), 0u);
            EXPECT_EQ(diary.days_in_month, 30);
            for (int i = 0; i < 30; i++) {
                EXPECT_EQ(diary.month_records[i].year, 126);
                EXPECT_EQ(diary.month_records[i].month, 11);
                EXPECT_EQ(diary.month_records[i].day, i + 1);
            }
            // November has 30 days, so the record at index 30 belongs to no day and must stay
            // zero, without a date.
            DayRecord zero{};
            EXPECT_EQ(std::memcmp(&diary.month_records[30], &zero, sizeof zero), 0);
        });
        s.stroke(SCAN_ESC);
        if (!save) s.stroke(SCAN_RIGHT);
        s.stroke(SCAN_RETURN);
        EXPECT_EQ(run_on(s, DosDate{2026, 11, 3}), 0);
        if (save) {
            // The file must equal the records in memory byte for byte, the undated 31st included.
            EXPECT_EQ(file_bytes("nore12611.dat"), records_image());
            EXPECT_EQ(diary.month_records[29].day, 30);
        } else {
            EXPECT_FALSE(exists("nore12611.dat"));
        }
        EXPECT_TRUE(month_is_free("nore12611.dat"));
        // The saved file has to go, or the second pass would find an old month instead of a new
        // one.
        std::filesystem::remove("nore12611.dat");
    }
}

// An empty file is what a first run of the month cut short leaves: it is a
// new month, whose days get their dates.
TEST_F(MonthFileTest, ExistingEmptyFileIsANewMonth)
{
    for (bool save : {true, false}) {
        SCOPED_TRACE(save ? "saved" : "quit");
        write_file(december_file, "");
        Script s;
        s.wait_ms(10).check([] {
            for (int i = 0; i < 31; i++) {
                EXPECT_EQ(diary.month_records[i].year, 126);
                EXPECT_EQ(diary.month_records[i].month, 12);
                EXPECT_EQ(diary.month_records[i].day, i + 1);
            }
        });
        s.stroke(SCAN_ESC);
        if (!save) s.stroke(SCAN_RIGHT);
        s.stroke(SCAN_RETURN);
        EXPECT_EQ(run_on(s), 0);
        // Being new, the month is deleted on quitting unsaved even though its empty file was there
        // before the run.
        EXPECT_EQ(exists(december_file), save);
        if (save) {
            EXPECT_EQ(file_bytes(december_file), records_image());
        }
    }
}

TEST_F(MonthFileTest, ShortAndLongFilesLoadTheirBytesAndKeepTheTail)
{
    // A month is 31 records of 56 bytes, 1736 in all. 100 bytes end inside the second record, 1736
    // fit exactly and 2000 leave a tail of 264 bytes.
    for (size_t length : {100u, 1736u, 2000u}) {
        SCOPED_TRACE(length);
        std::string former = pattern(length);
        write_file(december_file, former);
        Script s;
        // Bars are left out of the comparison because drawing the graph may change them after the
        // load.
        s.wait_ms(10).check([&] { EXPECT_EQ(records_without_bars(), without_bars(former)); });
        strokes(s, {SCAN_ESC, SCAN_RETURN});
        EXPECT_EQ(run_on(s), 0);
        std::string saved = file_bytes(december_file);
        // A short file grows to the full size, so 100 becomes 1736, while a long one keeps its
        // length: 2000 stays 2000.
        ASSERT_EQ(saved.size(), std::max<size_t>(length, MONTH_FILE_SIZE));
        EXPECT_EQ(saved.substr(0, MONTH_FILE_SIZE), records_image());
        if (length > MONTH_FILE_SIZE) {
            EXPECT_EQ(saved.substr(MONTH_FILE_SIZE), former.substr(MONTH_FILE_SIZE));
        }
    }
}

TEST_F(MonthFileTest, QuittingWithoutSavingKeepsAnOldMonthAsItWas)
{
    std::string former = pattern(MONTH_FILE_SIZE, 5);
    write_file(december_file, former);
    Script s;
    // Changes the record in memory directly, so there is something that a wrong save would write.
    s.wait_ms(10).check([] { set_text(diary.month_records[0].temperature_text, "36.5"); });
    strokes(s, {SCAN_ESC, SCAN_RIGHT, SCAN_RETURN});
    EXPECT_EQ(run_on(s), 0);
    EXPECT_EQ(file_bytes(december_file), former);
}

// A link made before its month began: the open creates the file it points
// at, and quitting without saving takes that file away again, so that the
// next start still finds a new month. The link stays as the user made it.
TEST_F(MonthFileTest, NewMonthBehindALinkGoesAgainWhenLeftUnsaved)
{
    std::filesystem::create_directory("data");
    // The link dangles at first, since data/month.dat does not exist yet.
    std::filesystem::create_symlink("data/month.dat", december_file);
    // The second run shows that the first left the link usable: it must find a new month once
    // more.
    for (int run = 0; run < 2; run++) {
        SCOPED_TRACE(run);
        Script s;
        s.wait_ms(10).check([] {
            EXPECT_TRUE(exists("data/month.dat"));
            EXPECT_EQ(diary.month_records[0].day, 1) << "a new month gets its dates";
        });
        strokes(s, {SCAN_ESC, SCAN_RIGHT, SCAN_RETURN});
        EXPECT_EQ(run_on(s), 0);
        EXPECT_FALSE(exists("data/month.dat"));
        // is_symlink looks at the link itself, whereas exists follows it and reports the missing
        // target.
        EXPECT_TRUE(std::filesystem::is_symlink(december_file));
    }
}

TEST_F(MonthFileTest, MonthThatCannotBeOpenedIsFatal)
{
    // A directory under the month's name makes the open fail, whatever rights the user running the
    // test has.
    std::filesystem::create_directory(december_file);
    EXPECT_EQ(run_on(Script{}), 1);
    EXPECT_EQ(std::string(machine.stdout_log.begin(), machine.stdout_log.end()),
              "\nERROR CODE 1\n" + to_sjis("ファイルがオープンできません．"));
    EXPECT_TRUE(std::filesystem::is_directory(december_file));
    // The report alone on the screen, where the console cursor stood (the
    // top left corner): no frame, no day rows.
    EXPECT_EQ(text_row(2, 1, 12), "ERROR CODE 1");
    // The report starts with a line feed, so from the top left corner its two lines land on rows 2
    // and 3.
    EXPECT_EQ(text_row(3, 1, 30), to_sjis("ファイルがオープンできません．"));
    for (int row : {1, 4, 5, 19, 24}) EXPECT_EQ(text_row(row), std::string(80, ' ')) << row;
    for (const auto& line : machine.graphics)
        for (uint8_t d : line) ASSERT_EQ(d, 0);
    EXPECT_TRUE(machine.text.cursor.display);
}

// Stands in for the store's system calls: a nonzero result is the errno the call fails with, and 0
// lets it through. Here the open succeeds and the first read fails.
int refuse_reads(StoreCall service, size_t*) { return service == StoreCall::read ? EIO : 0; }

TEST_F(MonthFileTest, FailedReadIsFatalAndLeavesTheNewFile)
{
    int status = run_on(Script{}, december_2026, [] { month_store_fault = refuse_reads; });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(std::string(machine.stdout_log.begin(), machine.stdout_log.end()),
              "\nERROR CODE 2\n" + to_sjis("ファイルの読み込みに失敗しました．"));
    EXPECT_TRUE(month_is_free(december_file));  // let go of
    EXPECT_TRUE(exists(december_file));         // but never deleted there
    // The open had already created the file, and the failed read left it empty. A month that could
    // not be read is not treated as a new one to be taken away.
    EXPECT_EQ(std::filesystem::file_size(december_file), 0u);
}

}  // namespace
