// A tap on the diary's screen: the real program gets the keys the tap needs
// and the highlight ends where the finger was.
#include <cstdio>
#include <string>
#include <vector>

#include "app/diary_fixture.h"
#include "host/common/tap_keys.h"

namespace {

using TapTest = DiaryTest;

// The middle of a column's cell on a text row, in frame pixels.
constexpr int temperature_x = 96, sex_x = 138, diary_x = 460;
constexpr int row_y(int row) { return (row - 1) * CELL_HEIGHT + CELL_HEIGHT / 2; }

// Time for the longest way a tap sends: 14 rows and two columns.
constexpr int64_t tap_keys_us = 16 * TOUCH_STROKE_US;

// The highlight as the screen shows it: the row it is on, its column (by
// where the marked cells start) and the day that row shows.
struct Shown {
    int row = 0;
    int column = -1;
    std::string day;
};

Shown shown_highlight()
{
    constexpr int starts[3] = {11, 17, 38};
    Shown shown;
    for (int row = 1; row <= TEXT_ROWS; row++)
        for (int column = 0; column < 3; column++)
            if (text_attr(starts[column], row) == marked &&
                text_attr(starts[column] - 1, row) != marked)
                shown = {row, column, text_row(row, 8, 9)};
    return shown;
}

void expect_shown(const Shown& want)
{
    Shown got = shown_highlight();
    EXPECT_EQ(got.row, want.row);
    EXPECT_EQ(got.column, want.column);
    EXPECT_EQ(got.day, want.day);
}

std::string two_digits(int n)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

struct TapCase {
    const char* name;
    int downs_before;  // ↓ pressed from day 1 first
    int rights_before;
    int x, y;
    Shown want;
    int top_day;  // the day row 5 shows afterwards: the window did not scroll
};

const TapCase tap_cases[] = {
    {"a visible day's SEX", 0, 0, sex_x, row_y(7), {7, 1, "03"}, 1},
    {"the last row's diary", 0, 0, diary_x, row_y(19), {19, 2, "15"}, 1},
    {"up a day, the temperature", 5, 2, temperature_x, row_y(6), {6, 0, "02"}, 1},
    // From the bottom row's diary cell → would wrap to the next day and scroll.
    {"the bottom row's temperature, from its diary",
     20,
     2,
     temperature_x,
     row_y(19),
     {19, 0, "21"},
     7},
    // From the top row's temperature ← would step up a day and scroll back.
    {"the top row's diary, in a scrolled window", 20, 0, diary_x, row_y(5), {5, 2, "07"}, 7},
    {"the left separator of the temperature", 0, 1, 74, row_y(8), {8, 0, "04"}, 1},
    {"the right separator of the SEX", 0, 0, 153, row_y(8), {8, 1, "04"}, 1},
    {"the graph's right separator", 0, 0, 293, row_y(9), {9, 2, "05"}, 1},
    {"the frame's right edge", 0, 0, GRAPHICS_WIDTH - 1, row_y(9), {9, 2, "05"}, 1},
    {"the last pixel row of a day", 0, 0, sex_x, 16 * 12 - 1, {12, 1, "08"}, 1},
};

TEST_F(TapTest, ATapMovesTheHighlightToTheTappedCellWithoutScrolling)
{
    for (const TapCase& c : tap_cases) {
        SCOPED_TRACE(c.name);
        Script s;
        repeat_stroke(s, SCAN_DOWN, c.downs_before);
        repeat_stroke(s, SCAN_RIGHT, c.rights_before);
        s.touch(c.x, c.y).wait_us(tap_keys_us).check([&c] {
            expect_shown(c.want);
            EXPECT_EQ(text_row(5, 8, 9), two_digits(c.top_day));
        });
        EXPECT_EQ(run_on(s), SCRIPT_ENDED);
    }
}

struct MissCase {
    const char* name;
    int x, y;
};

const MissCase miss_cases[] = {
    {"the date", 40, row_y(7)},
    {"the graph", 200, row_y(7)},
    {"between the SEX and the graph", 154, row_y(7)},
    {"the title", sex_x, 10},
    {"the headings", sex_x, 60},
    {"the table's bottom border", sex_x, 304},
    {"the help panel", diary_x, 350},
    {"left of the frame", -1, row_y(7)},
    {"below the frame", sex_x, GRAPHICS_HEIGHT},
};

TEST_F(TapTest, ATapOutsideTheDayCellsSendsNothing)
{
    for (const MissCase& c : miss_cases) {
        SCOPED_TRACE(c.name);
        Script s;
        s.stroke(SCAN_DOWN).check(
            [&c] { EXPECT_EQ(keys_for_tap(machine.text, c.x, c.y).count, 0); });
        s.touch(c.x, c.y).wait_us(tap_keys_us).check([] { expect_shown({6, 0, "02"}); });
        EXPECT_EQ(run_on(s), SCRIPT_ENDED);
    }
}

// The first tap moves, the second opens the cell as RETURN does, and what is
// typed there goes into the day's record.
TEST_F(TapTest, ASecondTapOpensTheCellAndItsTextIsStored)
{
    Script s;
    s.touch(sex_x, row_y(7)).wait_us(tap_keys_us);
    s.check([] { EXPECT_EQ(keys_for_tap(machine.text, sex_x, row_y(7)).count, 1); });
    s.touch(sex_x, row_y(7)).wait_ms(400).type("2").wait_ms(50).stroke(SCAN_RETURN);
    s.check([] {
        EXPECT_STREQ(reinterpret_cast<const char*>(diary.month_records[2].sex_text), "2");
        // RETURN's edit goes on to the next cell, as after a keyboard's.
        expect_shown({7, 2, "03"});
    });
    EXPECT_EQ(run_on(s), SCRIPT_ENDED);
}

// With the editor open, or a menu asking, the screen has no highlight of the
// table alone: a tap must not send arrows the editor or the menu would take.
TEST_F(TapTest, ATapWhileTheEditorOrAMenuIsOpenSendsNothing)
{
    Script s;
    s.check([] { EXPECT_FALSE(editing_a_cell(machine.text)) << "the table"; });
    s.stroke(SCAN_RETURN).wait_ms(400).type("36.5");
    s.check([] {
        EXPECT_TRUE(editing_a_cell(machine.text));
        EXPECT_EQ(keys_for_tap(machine.text, diary_x, row_y(9)).count, 0);
    });
    s.touch(diary_x, row_y(9)).wait_us(tap_keys_us).stroke(SCAN_RETURN);
    s.check([] {
        EXPECT_STREQ(reinterpret_cast<const char*>(diary.month_records[0].temperature_text),
                     "36.5");
        expect_shown({5, 1, "01"});
    });
    s.stroke(SCAN_ESC).check([] { EXPECT_FALSE(editing_a_cell(machine.text)) << "the exit menu"; });
    for (const MissCase& c : {MissCase{"the highlighted cell", sex_x, row_y(5)},
                              MissCase{"another day", diary_x, row_y(9)}})
        s.check([c] {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(keys_for_tap(machine.text, c.x, c.y).count, 0);
        });
    s.touch(sex_x, row_y(5)).wait_us(tap_keys_us);
    s.check([] {
        // Still asking, its first choice marked, nothing saved.
        int marked_choice_cells = 0;
        for (int column = 1; column <= TEXT_COLUMNS; column++)
            marked_choice_cells += text_attr(column, 24) == marked;
        EXPECT_GT(marked_choice_cells, 0);
        EXPECT_EQ(file_bytes(december_file).find("36.5"), std::string::npos);
        EXPECT_EQ(text_attr(11, 5), unmarked) << "the temperature cell";
        EXPECT_EQ(text_attr(17, 5), marked) << "the SEX cell the menu came from";
    });
    EXPECT_EQ(run_on(s), SCRIPT_ENDED);
}

}  // namespace
