// The exit menu: choosing with ← and →, the three choices, the close button.
#include "diary_fixture.h"

namespace {

using ExitMenuTest = DiaryTest;

// Start columns of the choices inside menu_line, which is drawn from column 10. A kanji or kana
// takes two columns: 10 + 16 + 8 spaces gives 34, and 34 + 14 + 8 gives 56.
constexpr int choice_x[3] = {10, 34, 56};

// Which choice carries the highlight, -1 for none, -2 for more than one.
int marked_choice()
{
    int found = -1;
    for (int i = 0; i < 3; i++) {
        // The first highlighted choice stores its index and a second one turns that into -2, which
        // no later pass changes. Just the first column of a choice is looked at, not its width.
        if (text_attr(choice_x[i], 24) == marked) found = found == -1 ? i : -2;
    }
    return found;
}

const char* const menu_line = "保存して終了する        構わず終了する        入力に戻る";
const char* const rule_line = "【第12条】　← →キーで選択し 【RETURN】キーで実行します．";

// A bool rather than an expectation, so that tests can also check that the menu is gone.
bool menu_shown() { return screen_text(10, 24, menu_line) == to_sjis(menu_line); }

void expect_menu_at(int choice)
{
    EXPECT_TRUE(menu_shown());
    EXPECT_EQ(screen_text(4, 22, rule_line), to_sjis(rule_line));
    EXPECT_EQ(marked_choice(), choice);
    EXPECT_FALSE(machine.text.cursor.display);
}

void expect_screens_blank_and_cursor_shown()
{
    // One bad cell is enough for a report: the break leads on to the graphics check.
    for (int i = 0; i < TEXT_CELLS; i++) {
        if (machine.text.chars[i] != 0x20 || machine.text.attrs[i] != 0x80) {
            ADD_FAILURE() << "text cell " << i << " not blank";
            break;
        }
    }
    for (int y = 0; y < GRAPHICS_HEIGHT; y++) {
        for (int x = 0; x < GRAPHICS_WIDTH; x++) {
            if (machine.graphics[y][x] != 0) {
                ADD_FAILURE() << "graphics pixel " << x << "," << y << " not clear";
                return;
            }
        }
    }
    EXPECT_TRUE(machine.text.cursor.display);
}

// The highlight goes 0, 1, 2, 0 to the right and then 2, 1 to the left, so both ends are crossed.
TEST_F(ExitMenuTest, ChoicesWrapBothWays)
{
    Script s;
    s.stroke(SCAN_ESC).check([] { expect_menu_at(0); });
    s.stroke(SCAN_RIGHT).check([] { expect_menu_at(1); });
    s.stroke(SCAN_RIGHT).check([] { expect_menu_at(2); });
    s.stroke(SCAN_RIGHT).check([] { expect_menu_at(0); });
    s.stroke(SCAN_LEFT).check([] { expect_menu_at(2); });
    s.stroke(SCAN_LEFT).check([] { expect_menu_at(1); });
    // Nothing but ← → and RETURN does anything, ESC and a close request included.
    strokes(s, {SCAN_ESC, SCAN_UP, SCAN_DOWN, SCAN_TAB, SCAN_BS, SCAN_A})
        .close()
        .wait_ms(40)
        .check([] { expect_menu_at(1); });
    // Choice 1 is highlighted here, so RETURN quits without saving and the new month's file goes.
    s.stroke(SCAN_RETURN);
    EXPECT_EQ(run_on(s), 0);
    EXPECT_FALSE(exists(december_file));
}

TEST_F(ExitMenuTest, QuittingChoicesEndWithBlankScreensAndTheCursorShown)
{
    // Saving comes first; its file is removed at the end of the pass, so that the second pass
    // starts on a new month too.
    for (bool save : {true, false}) {
        SCOPED_TRACE(save ? "save" : "quit");
        Script s;
        strokes(s, {SCAN_DOWN, SCAN_ESC});
        if (!save) s.stroke(SCAN_RIGHT);
        s.stroke(SCAN_RETURN);
        EXPECT_EQ(run_on(s), 0);
        expect_screens_blank_and_cursor_shown();
        EXPECT_EQ(exists(december_file), save);
        EXPECT_EQ(machine.keyboard.buffer_count, 0);
        std::filesystem::remove(december_file);
    }
}

TEST_F(ExitMenuTest, BackToInputKeepsTheCellAndEveryOpeningStartsAtSave)
{
    Script s;
    // LEFT from the first choice wraps to the last, the way back to the input.
    strokes(s, {SCAN_DOWN, SCAN_RIGHT, SCAN_ESC, SCAN_LEFT}).check([] { expect_menu_at(2); });
    s.stroke(SCAN_RETURN).check([] {
        EXPECT_FALSE(menu_shown());
        EXPECT_EQ(text_row(22).find(to_sjis("第12条")), std::string::npos);
        EXPECT_EQ(screen_text(4, 22, "【第１条】"), to_sjis("【第１条】"));
        // Row 6 is day index 1, and the columns 11, 17 and 38 belong to cursor columns 0, 1 and 2.
        EXPECT_EQ(text_attr(17, 6), marked);
        EXPECT_EQ(diary.current_day, 1);
        EXPECT_EQ(diary.cursor_column, 1);
        EXPECT_FALSE(machine.text.cursor.display);
    });
    // Navigation goes on from the same cell.
    s.stroke(SCAN_RIGHT).check([] {
        EXPECT_EQ(diary.cursor_column, 2);
        EXPECT_EQ(text_attr(17, 6), unmarked);
        EXPECT_EQ(text_attr(38, 6), marked);
    });
    // The menu was left at choice 2, yet it opens at 0 again. RETURN there saves, which the file
    // size at the end confirms.
    s.stroke(SCAN_ESC).check([] { expect_menu_at(0); });
    s.stroke(SCAN_RETURN);
    EXPECT_EQ(run_on(s), 0);
    EXPECT_EQ(std::filesystem::file_size(december_file), static_cast<uintmax_t>(MONTH_FILE_SIZE));
}

TEST_F(ExitMenuTest, CloseRequestOpensTheMenuAndOnlyAChoiceEnds)
{
    Script s;
    s.stroke(SCAN_DOWN).close().wait_ms(40).check([] {
        expect_menu_at(0);
        EXPECT_EQ(text_attr(11, 6), marked) << "the cell stays highlighted under the menu";
    });
    s.close().wait_ms(40).check([] { expect_menu_at(0); });
    strokes(s, {SCAN_LEFT, SCAN_RETURN}).check([] { EXPECT_FALSE(menu_shown()); });
    s.close().wait_ms(40).check([] { expect_menu_at(0); });
    // Three close requests and one way back later the diary still runs, so the run ends because
    // the script does.
    EXPECT_EQ(run_on(s), SCRIPT_ENDED);
}

}  // namespace
