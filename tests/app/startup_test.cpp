// Start-up: the first screen as each of its steps leaves it, and the two ways
// it stops early.
#include "diary_fixture.h"
#include "screen/graph.h"

namespace {

using StartupTest = DiaryTest;

constexpr uint8_t BLACK = 0, CYAN = 5, YELLOW = 6;

uint8_t dot(int x, int y) { return machine.graphics[y][x]; }

// May 1993 with day 1 filled in, as a former run saved it.
std::string may_1993_with_day_1()
{
    DayRecord records[MONTH_RECORDS]{};
    stamp_dates(records, {1993, 5});
    set_text(records[0].temperature_text, "36.5");
    set_text(records[0].sex_text, "2");
    set_text(records[0].diary_text, to_sjis("晴れ").c_str());
    records[0].bar_end = 223;
    for (int i = 1; i < MONTH_RECORDS; i++) records[i].bar_end = BAR_START;
    return std::string(reinterpret_cast<const char*>(records), MONTH_FILE_SIZE);
}

// What each step leaves shows on the first screen: the date read before the
// frame, the month read before its rows, the graph drawn over the frame's
// rules, the rules and the highlight set before the key loop waits.
TEST_F(StartupTest, FirstScreenShowsTheMonthFromItsFileOverTheFrame)
{
    const std::string month = may_1993_with_day_1();
    write_file("nore9305.dat", month);
    Script s;
    s.wait_ms(10).check([&] {
        EXPECT_EQ(diary.today.year, 1993);
        EXPECT_EQ(diary.today.month, 5);
        EXPECT_EQ(diary.today.day, 7);
        EXPECT_EQ(diary.days_in_month, 31);
        EXPECT_EQ(file_bytes("nore9305.dat"), month) << "start-up writes nothing";

        // Days 1 to 15 from the file.
        EXPECT_EQ(text_row(5, 1, 17), " 93 05 01 36.5  2");
        EXPECT_EQ(screen_text(38, 5, "晴れ"), to_sjis("晴れ"));
        EXPECT_EQ(text_row(19, 1, 9), " 93 05 15");

        // The frame, then the graph over it: its area is cleared of the row
        // rules, and day 1's bar ends at 223.
        EXPECT_EQ(dot(0, 45), YELLOW) << "the top border";
        for (int x = 155; x <= 290; x++) ASSERT_EQ(dot(x, 95), BLACK) << x;
        EXPECT_EQ(dot(223, 71), YELLOW);
        EXPECT_EQ(dot(200, 71), CYAN);
        EXPECT_EQ(dot(224, 71), BLACK);

        // The temperature cell of day 1 marked, rules 1 to 3, no cursor.
        for (int column = 1; column <= 80; column++)
            EXPECT_EQ(text_attr(column, 5) == marked, column >= 11 && column <= 15) << column;
        EXPECT_EQ(machine.text.cursor.column, 11);
        EXPECT_EQ(machine.text.cursor.row, 5);
        EXPECT_FALSE(machine.text.cursor.display);
        EXPECT_EQ(screen_text(4, 22, "【第１条】"), to_sjis("【第１条】"));
        EXPECT_EQ(screen_text(4, 24, "【第３条】"), to_sjis("【第３条】"));
    });
    EXPECT_EQ(run_on(s, DosDate{1993, 5, 7}), SCRIPT_ENDED);
}

TEST_F(StartupTest, GraphicsThatCannotStartEndTheRunBeforeTheMonthIsTouched)
{
    int status = run_on(Script{}, december_2026, [] { machine.dos_paragraphs_free = 0; });
    EXPECT_EQ(status, 1);
    std::string out(machine.stdout_log.begin(), machine.stdout_log.end());
    EXPECT_EQ(out, to_sjis("グラフィック画面を初期化できません．\n"));
    EXPECT_FALSE(machine.graphics_ready);
    EXPECT_TRUE(std::filesystem::is_empty("."));
    // The text screen was blanked first (hidden blanks, not the console's
    // white), and the report stands at its top.
    EXPECT_EQ(screen_text(1, 1, "グラフィック"), to_sjis("グラフィック"));
    EXPECT_EQ(text_attr(80, 25), 0x80);
    EXPECT_TRUE(machine.text.cursor.display);
}

}  // namespace
