// diary98 export: the month files of a folder as one CSV.
#include "commands_fixture.h"

namespace {

// Builds month files in the test's folder with MonthRecords, runs the export on them and compares
// the exit status, the CSV and the messages. Relative names in the arguments start from dir_,
// where the month files lie. Status 0 stands for a full export, 1 for one that reported damage or
// could not be written, 2 for a request refused before any output. The expected CSV has a header,
// CRLF line ends and UTF-8 text.
constexpr Month october{2026, 10}, november{2026, 11}, december{2026, 12}, january{2027, 1};

// 病院、薬〜 (with the wave dash 8160h) and twenty double-byte characters.
constexpr char hospital[] = "\x95"
                            "a\x89@\x81"
                            "A\x96\xf2\x81`";
constexpr char twenty[] =
    "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad\x82\xaf\x82\xb1"
    "\x82\xb3\x82\xb5\x82\xb7\x82\xb9\x82\xbb\x82\xbd\x82\xbf\x82\xc2\x82\xc4\x82\xc6";
// Twenty characters of two bytes are 40, and sizeof counts the closing NUL as a 41st, hence the
// minus 1. December's last row then carries the longest text the field takes.
static_assert(sizeof twenty - 1 == DIARY_TEXT_MAX);

using ExportTest = CommandTest;

TEST_F(ExportTest, EveryMonthOfTheFolderOldestFirstOneLineADayThatHoldsAnything)
{
    // Written out of date order, January 2027 first, so the order of the CSV cannot come from the
    // order the files were made in.
    write_month(january, MonthRecords(january).day(1, "36.3"));
    write_month(november, MonthRecords(november).day(30, "36.55", "1", hospital));
    write_month(december,
                MonthRecords(december).day(2, "", "2", "a,\"b\"").day(31, "37.6", "", twenty));
    write_bytes(dir_ / "notes.txt", "not a month");
    // A month's name is nore, the year less 1900 and the month: 2026-12 gives nore12612.dat. This
    // one has .tmp after it, and its 36.0 must not turn up in the CSV.
    write_bytes(dir_ / "nore12612.dat.tmp", MonthRecords(october).day(1, "36.0").bytes());

    Outcome r = run({"export"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "date,temperature,sex,diary\r\n"
                     "2026-11-30,36.55,1,病院、薬〜\r\n"
                     "2026-12-02,,2,\"a,\"\"b\"\"\"\r\n"
                     "2026-12-31,37.6,,あいうえおかきくけこさしすせそたちつてと\r\n"
                     "2027-01-01,36.3,,\r\n");
    // U+301C and the full-width tilde U+FF5E look alike in an editor, so the escape names the code
    // point that the literal above cannot show.
    EXPECT_NE(r.out.find("\u301C"), std::string::npos) << "8160h is the wave dash";
}

TEST_F(ExportTest, GivenMonthsAndFilesInTheirOrderIntoAFile)
{
    write_month(november, MonthRecords(november).day(1, "36.1"));
    std::filesystem::create_directory(dir_ / "old");
    // The name tells no month here, so the row can take its date only from the records, 2026-10.
    write_bytes(dir_ / "old" / "backup.dat", MonthRecords(october).day(5, "36.2").bytes());
    write_month(december, MonthRecords(december).day(3, "36.4"));

    Outcome r = run({"export", "old/backup.dat", "-o", "out.csv", "2026-11"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_bytes(dir_ / "out.csv"),
              "date,temperature,sex,diary\r\n2026-10-05,36.2,,\r\n2026-11-01,36.1,,\r\n");

    Outcome elsewhere = run({"export", "--dir", "old/..", "2026/12"});
    EXPECT_EQ(elsewhere.out, "date,temperature,sex,diary\r\n2026-12-03,36.4,,\r\n");

    // The CSV is as private as the month files, and appears whole or not at all.
    EXPECT_EQ(std::filesystem::status(dir_ / "out.csv").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    Outcome nowhere = run({"export", "-o", "no/such/folder/out.csv"});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_EQ(nowhere.err, "diary98 export: no/such/folder/out.csv: No such file or directory\n");
}

TEST_F(ExportTest, DamagedRecordsGoOutAsFarAsTheyAreSoundAndAreReported)
{
    MonthRecords m(november);
    // The literal is split because the a of "after" is a hex digit and would be read as part of
    // the \x80 escape.
    m.day(2, "36.5", "",
          "\x91\xcc\x89\xb7\x80"
          "after");  // 体温, then a byte that is no Shift JIS
    // Six bytes cover the terminator's place as well as the five characters a temperature may
    // have, so 36.555 goes out as 36.55.
    std::memcpy(m.records[3].temperature_text, "36.555", 6);  // no terminator
    m.day(6, "36.6");
    // The stored year counts from 1900, so 0 is reported as 1900-00-00. The row is dated by the
    // record's place instead: index 5 is day 6.
    m.records[5].year = 0, m.records[5].month = 0, m.records[5].day = 0;
    m.records[30].sex_text[0] = '1';  // November has no day 31
    write_month(november, m);
    write_month(december, MonthRecords(december).day(1, "36.2"));

    Outcome r = run({"export"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "date,temperature,sex,diary\r\n"
                     "2026-11-02,36.5,,体温\r\n"
                     "2026-11-04,36.55,,\r\n"
                     "2026-11-06,36.6,,\r\n"
                     "2026-12-01,36.2,,\r\n");
    std::string file = "./nore12611.dat";
    EXPECT_EQ(r.err,
              "diary98 export: " + file +
                  ", day 2: the diary text holds bytes that are not Shift JIS (exported as far as "
                  "it is sound)\n"
                  "diary98 export: " +
                  file +
                  ", day 4: the temperature has no terminator (exported without its last byte)\n"
                  "diary98 export: " +
                  file +
                  ", day 6: the record's date is 1900-00-00 (exported as the day it is)\n"
                  "diary98 export: " +
                  file + ", day 31: the record lies past the month's last day (not exported)\n");
}

TEST_F(ExportTest, ACellASpreadsheetWouldRunGoesOutAfterAnApostrophe)
{
    MonthRecords m(november);
    // A text starting with =, +, -, @ or a tab gets an apostrophe in front. Plain numeric values
    // such as -0.5 do not. A text's own apostrophe before a formula gets a second one, so that the
    // import can take one off again.
    m.day(1, "36.5", "1", "=cmd|' /C calc'!A0")
        .day(2, "-", "", "@SUM(1+1)")
        .day(3, "-0.5", "-1", "+1+1")
        .day(4, "", "", "-1-1")
        .day(5, "", "", "\tx")
        .day(6, "", "", "'=x")         // an apostrophe of the text's own before a formula
        .day(7, "", "", "'90s")        // and before none
        .day(8, "=1+1", "@1", "a=b");  // numeric fields that are no typed numbers
    write_month(november, m);

    Outcome r = run({"export"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "date,temperature,sex,diary\r\n"
                     "2026-11-01,36.5,1,'=cmd|' /C calc'!A0\r\n"
                     "2026-11-02,-,,'@SUM(1+1)\r\n"
                     "2026-11-03,-0.5,-1,'+1+1\r\n"
                     "2026-11-04,,,'-1-1\r\n"
                     "2026-11-05,,,'\tx\r\n"
                     "2026-11-06,,,''=x\r\n"
                     "2026-11-07,,,'90s\r\n"
                     "2026-11-08,'=1+1,'@1,a=b\r\n");
}

TEST_F(ExportTest, AFileCopiedFromAnotherMonthGoesOutAsTheMonthOfItsNameWithAWarning)
{
    MonthRecords copied(november);
    copied.day(5, "36.5").day(30, "36.6");
    write_month(november, copied);
    // The name says December while the records say November. Days 5 and 30 exist in both months,
    // so both rows can go out under either.
    write_month(december, copied);  // cp nore12611.dat nore12612.dat

    Outcome r = run({"export", "-o", "all.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "diary98 export: ./nore12612.dat: its records are dated 2026-11, its name is "
                     "2026-12's (a copy of another month?): exported as 2026-12\n");
    EXPECT_EQ(read_bytes(dir_ / "all.csv"), "date,temperature,sex,diary\r\n"
                                            "2026-11-05,36.5,,\r\n"
                                            "2026-11-30,36.6,,\r\n"
                                            "2026-12-05,36.5,,\r\n"
                                            "2026-12-30,36.6,,\r\n");
    // No day twice: the CSV comes back in.
    std::filesystem::create_directory(dir_ / "back");
    // The import refuses a day that stands on two lines, so status 0 shows that the December rows
    // did not go out as November again.
    Outcome imported = run({"import", "all.csv", "--dir", "back"});
    EXPECT_EQ(imported.status, 0) << imported.err;
}

TEST_F(ExportTest, AMonthOrFileThatIsNotThereOrAWrongOptionWritesNothing)
{
    write_month(november, MonthRecords(november).day(1, "36.1"));
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"export", "2026-10", "-o", "out.csv"}, "nore12610.dat: no such month file"},
        {{"export", "2026-13", "-o", "out.csv"}, "2026-13: no such month file"},
        {{"export", "--bogus", "-o", "out.csv"}, "unrecognized option '--bogus'"},
        {{"export", "-o"}, "option requires an argument -- 'o'"},
        {{"export", "--dir", "missing", "-o", "out.csv"}, "missing: No such file or directory"},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.arguments);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        // Four of the five cases name out.csv. The refusal has to come before that file is made,
        // or an empty CSV would be left behind.
        EXPECT_FALSE(std::filesystem::exists(dir_ / "out.csv")) << c.message;
    }
}

TEST_F(ExportTest, HelpSaysHowAndTouchesNothing)
{
    Outcome r = run({"export", "--help"});
    EXPECT_EQ(r.status, 0);
    // Only the start is compared, which leaves the rest of the help free to change.
    EXPECT_TRUE(
        r.out.starts_with("Usage: diary98 export [--dir DIR | --data-home] [MONTH|FILE]...\n"
                          "                      [--bom | --encoding shift_jis] [-o OUT.csv]\n"))
        << r.out;
    EXPECT_EQ(r.err, "");
}

}  // namespace
