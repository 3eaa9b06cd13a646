// Start-up: its steps in order, the first screen, and the two ways it stops early.
#include "diary_fixture.h"

namespace {

using StartupTest = DiaryTest;

TEST_F(StartupTest, StepsRunInOrderAndTheFirstScreenIsReady)
{
    Script s;
    s.wait_ms(10).check([] {
        ASSERT_EQ(diary.startup_step_count, 12);
        for (int i = 0; i < 12; i++) EXPECT_EQ(diary.startup_steps[i], i + 1) << "step " << i + 1;
        EXPECT_EQ(diary.today.year, 1993);
        EXPECT_EQ(diary.today.month, 5);
        EXPECT_EQ(diary.today.day, 7);
        EXPECT_TRUE(exists("nore9305.dat"));
        EXPECT_EQ(diary.days_in_month, 31);
        // Days 1 to 15, the temperature cell of day 1 marked, rules 1 to 3, no cursor.
        EXPECT_EQ(text_row(5, 1, 9), " 93 05 01");
        EXPECT_EQ(text_row(19, 1, 9), " 93 05 15");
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
    ASSERT_EQ(diary.startup_step_count, 2);
    EXPECT_EQ(diary.startup_steps[1], STEP_LIO_INIT);
    std::string out(machine.stdout_log.begin(), machine.stdout_log.end());
    EXPECT_EQ(out, to_sjis("グラフィック画面を初期化できません．\n"));
    EXPECT_FALSE(machine.graphics_ready);
    EXPECT_TRUE(std::filesystem::is_empty("."));
}

}  // namespace
