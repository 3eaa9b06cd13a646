// Moving the highlighted cell over the month and scrolling the 15-day window.
#include <cstdio>
#include <random>

#include "diary_fixture.h"
#include "pc98/keyboard.h"

namespace {

using NavigationTest = DiaryTest;

struct Place {
    int day;  // record index
    int column;
    int row;
};

std::string two_digits(int n)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

Place place() { return {diary.current_day, diary.cursor_column, diary.cursor_row}; }

// The highlight is on the current cell and nowhere else in the table, and the
// console cursor stands on its first cell.
void expect_highlight_on(const Place& p)
{
    constexpr int x[3] = {11, 17, 38}, width[3] = {5, 3, 42};
    for (int row = 5; row <= 19; row++) {
        for (int column = 1; column <= 80; column++) {
            bool inside =
                row == p.row && column >= x[p.column] && column < x[p.column] + width[p.column];
            if (inside != (text_attr(column, row) == marked))
                ADD_FAILURE() << "attribute at column " << column << " row " << row;
        }
    }
    EXPECT_EQ(machine.text.cursor.column, x[p.column]);
    EXPECT_EQ(machine.text.cursor.row, p.row);
}

void expect_place(const Place& want)
{
    Place got = place();
    EXPECT_EQ(got.day, want.day);
    EXPECT_EQ(got.column, want.column);
    EXPECT_EQ(got.row, want.row);
}

// The window as a person sees it: the cursor moves freely inside the 15 rows,
// and the top day follows only when the cursor would leave them.
struct Model {
    int days;
    int day = 0, column = 0, top = 0;

    void go(uint8_t scan)
    {
        switch (scan) {
        case SCAN_UP: day = std::max(day - 1, 0); break;
        case SCAN_DOWN: day = std::min(day + 1, days - 1); break;
        case SCAN_LEFT:
            if (column > 0) {
                column--;
            } else {
                column = 2;
                day = std::max(day - 1, 0);
            }
            break;
        case SCAN_RIGHT:
        case SCAN_TAB:
            if (column < 2) {
                column++;
            } else {
                column = 0;
                day = std::min(day + 1, days - 1);
            }
            break;
        default: break;
        }
        if (day < top) top = day;
        if (day > top + 14) top = day - 14;
    }
    Place place() const { return {day, column, 5 + day - top}; }
};

TEST_F(NavigationTest, FifteenthStepDownScrollsOneDay)
{
    Script s;
    repeat_stroke(s, SCAN_DOWN, 14).check([] {
        expect_place({14, 0, 19});
        expect_highlight_on({14, 0, 19});
    });
    s.stroke(SCAN_DOWN).check([] {
        expect_place({15, 0, 19});
        expect_highlight_on({15, 0, 19});
        // The day that entered and the 14 above it, which moved up a row.
        for (int k = 0; k < 15; k++)
            EXPECT_EQ(text_row(5 + k, 8, 9), two_digits(k + 2)) << "row " << 5 + k;
    });
    EXPECT_EQ(run_on(s), SCRIPT_ENDED);
}

TEST_F(NavigationTest, LimitsAtTheFirstAndTheLastDayOfEveryLength)
{
    const DosDate months[] = {{2026, 2, 1}, {2028, 2, 1}, {2026, 4, 1}, {2026, 1, 1}};
    for (const DosDate& date : months) {
        int days =
            month_length(static_cast<int16_t>(date.year - 1900), static_cast<int8_t>(date.month));
        SCOPED_TRACE(days);
        Script s;
        s.stroke(SCAN_UP).check([] { expect_place({0, 0, 5}); });
        s.stroke(SCAN_LEFT).check([] { expect_place({0, 2, 5}); });
        s.stroke(SCAN_RIGHT).check([] { expect_place({1, 0, 6}); });
        repeat_stroke(s, SCAN_DOWN, days + 3).check([days] {
            expect_place({days - 1, 0, 19});
            EXPECT_EQ(diary.current_day - (diary.cursor_row - 5), days - 15)
                << "top day of the window";
        });
        strokes(s, {SCAN_RIGHT, SCAN_RIGHT}).check([days] { expect_place({days - 1, 2, 19}); });
        s.stroke(SCAN_RIGHT).check([days] { expect_place({days - 1, 0, 19}); });
        s.stroke(SCAN_TAB).stroke(SCAN_TAB).stroke(SCAN_TAB).check([days] {
            expect_place({days - 1, 0, 19});
            expect_highlight_on({days - 1, 0, 19});
        });
        EXPECT_EQ(run_on(s, date), SCRIPT_ENDED);
    }
}

TEST_F(NavigationTest, SidewaysStepsWrapAcrossDaysAndScrollAtTheEdges)
{
    Script s;
    repeat_stroke(s, SCAN_DOWN, 14);
    strokes(s, {SCAN_RIGHT, SCAN_RIGHT, SCAN_RIGHT}).check([] { expect_place({15, 0, 19}); });
    s.stroke(SCAN_LEFT).check([] { expect_place({14, 2, 18}); });
    repeat_stroke(s, SCAN_UP, 13).check([] { expect_place({1, 2, 5}); });
    strokes(s, {SCAN_LEFT, SCAN_LEFT, SCAN_LEFT}).check([] {
        expect_place({0, 2, 5});
        expect_highlight_on({0, 2, 5});
        EXPECT_EQ(text_row(5, 8, 9), "01");
        EXPECT_EQ(text_row(19, 8, 9), "15");
    });
    EXPECT_EQ(run_on(s), SCRIPT_ENDED);
}

TEST_F(NavigationTest, TabLeavesExactlyTheScreenThatRightDoes)
{
    std::vector<uint16_t> screens[2];
    std::vector<uint8_t> attributes[2];
    for (int i = 0; i < 2; i++) {
        Script s;
        repeat_stroke(s, SCAN_DOWN, 13);
        repeat_stroke(s, i == 0 ? SCAN_RIGHT : SCAN_TAB, 7).check([&, i] {
            screens[i].assign(machine.text.chars, machine.text.chars + TEXT_CELLS);
            attributes[i].assign(machine.text.attrs, machine.text.attrs + TEXT_CELLS);
        });
        run_on(s);
        std::filesystem::remove(december_file);  // left empty by the unfinished run
    }
    EXPECT_EQ(screens[0], screens[1]);
    EXPECT_EQ(attributes[0], attributes[1]);
}

TEST_F(NavigationTest, OtherKeysMoveNothing)
{
    Script s;
    strokes(s, {SCAN_DOWN, SCAN_RIGHT});
    std::vector<uint8_t> before;
    s.check([&] { before.assign(machine.text.attrs, machine.text.attrs + TEXT_CELLS); });
    strokes(s, {SCAN_BS, SCAN_A, SCAN_SPACE, SCAN_DEL, SCAN_HOME_CLR, SCAN_F1}).check([&] {
        expect_place({1, 1, 6});
        EXPECT_EQ(std::vector<uint8_t>(machine.text.attrs, machine.text.attrs + TEXT_CELLS),
                  before);
    });
    EXPECT_EQ(run_on(s), SCRIPT_ENDED);
}

TEST_F(NavigationTest, RandomKeySequencesFollowTheModel)
{
    const uint8_t keys[] = {SCAN_UP, SCAN_DOWN, SCAN_LEFT, SCAN_RIGHT, SCAN_TAB, SCAN_BS};
    const DosDate months[] = {{2026, 2, 1}, {2028, 2, 1}, {2026, 4, 1}, {2026, 1, 1}};
    std::mt19937 random(1993);
    for (const DosDate& date : months) {
        Model model{
            month_length(static_cast<int16_t>(date.year - 1900), static_cast<int8_t>(date.month))};
        for (int sequence = 0; sequence < 8; sequence++) {
            Script s;
            // Runs of one key reach the ends of the month; single keys wander.
            for (int step = 0; step < 60; step++) {
                uint8_t key = keys[random() % std::size(keys)];
                int times = random() % 4 == 0 ? 1 + static_cast<int>(random() % 20) : 1;
                for (int t = 0; t < times; t++) {
                    model.go(key);
                    s.stroke(key);
                }
                Place want = model.place();
                s.check([want] {
                    expect_place(want);
                    ASSERT_GE(diary.current_day, 0);
                    ASSERT_LT(diary.current_day, diary.days_in_month);
                    ASSERT_GE(diary.cursor_row, 5);
                    ASSERT_LE(diary.cursor_row, 19);
                });
            }
            s.check([want = model.place()] { expect_highlight_on(want); });
            EXPECT_EQ(run_on(s, date), SCRIPT_ENDED);
            model = Model{model.days};
            if (HasFailure()) return;
        }
    }
}

}  // namespace
