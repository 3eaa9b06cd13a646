// Moving the highlighted cell over the month and scrolling the 15-day window.
#include <cstdio>
#include <random>

#include "diary_fixture.h"
#include "pc98/keyboard.h"
#include "screen/graph.h"

namespace {

using NavigationTest = DiaryTest;

// All three count the way the diary does: day and column from 0, row as the screen row from 5 to
// 19. The day on the top row is therefore day - (row - 5); {15, 0, 19} means the 16th is at the
// bottom and the 2nd at the top.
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

// Reads the live diary, so the answer holds only for the moment of the call.
Place place() { return {diary.current_day, diary.cursor_column, diary.cursor_row}; }

// The highlight is on the current cell and nowhere else in the table, and the
// console cursor stands on its first cell.
void expect_highlight_on(const Place& p)
{
    // First screen column, counted from 1, and width of each cell: 11 to 15, 17 to 19 and 38 to
    // 79. The gaps between them must stay unmarked.
    constexpr int x[3] = {11, 17, 38}, width[3] = {5, 3, 42};
    for (int row = 5; row <= 19; row++) {
        for (int column = 1; column <= 80; column++) {
            bool inside =
                row == p.row && column >= x[p.column] && column < x[p.column] + width[p.column];
            // Fails both for a marked cell outside the highlight and for an unmarked one inside
            // it. The failure is not fatal, so the scan goes on and reports each wrong cell.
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
    // Length of the month. The other members have defaults, so Model{28} starts on the first day,
    // in the first column, with the window at the top.
    int days;
    int day = 0, column = 0, top = 0;

    // Moves the day and column first, then lets the window follow. A key without a case changes
    // neither, so the window stays too.
    void go(uint8_t scan)
    {
        switch (scan) {
        case SCAN_UP: day = std::max(day - 1, 0); break;
        case SCAN_DOWN: day = std::min(day + 1, days - 1); break;
        case SCAN_LEFT:
            // Left of the first column is the last column of the day before. On day 0 only the day
            // is held back: {0, 0} still becomes column 2 of day 0.
            if (column > 0) {
                column--;
            } else {
                column = 2;
                day = std::max(day - 1, 0);
            }
            break;
        case SCAN_RIGHT:
        case SCAN_TAB:
            // The mirror of SCAN_LEFT: from column 2 of the last day the column returns to 0 and
            // the day stays.
            if (column < 2) {
                column++;
            } else {
                column = 0;
                day = std::min(day + 1, days - 1);
            }
            break;
        default: break;
        }
        // A key moves the day by at most one, so at most one of these two lines acts, by one day.
        // Afterwards top <= day <= top + 14, which keeps the row in place() between 5 and 19. Day
        // 15 with top 0 gives top 1 and row 19.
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
    // The row stays 19 while the day goes from 14 to 15, so the window now starts at index 1: row
    // 5 shows "02" and row 19 shows "16".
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
    // Months of 28, 29, 30 and 31 days, in that order.
    const DosDate months[] = {{2026, 2, 1}, {2028, 2, 1}, {2026, 4, 1}, {2026, 1, 1}};
    for (const DosDate& date : months) {
        // month_length takes the year counted from 1900, so 2026 is passed as 126.
        int days =
            month_length(static_cast<int16_t>(date.year - 1900), static_cast<int8_t>(date.month));
        SCOPED_TRACE(days);
        Script s;
        s.stroke(SCAN_UP).check([] { expect_place({0, 0, 5}); });
        // The day cannot go back, yet the column still wraps to the last one; the next SCAN_RIGHT
        // then leads to day 1.
        s.stroke(SCAN_LEFT).check([] { expect_place({0, 2, 5}); });
        s.stroke(SCAN_RIGHT).check([] { expect_place({1, 0, 6}); });
        // From day 1, days - 2 strokes reach the last day. The five left over must change nothing.
        repeat_stroke(s, SCAN_DOWN, days + 3).check([days] {
            expect_place({days - 1, 0, 19});
            // With 28 days the top index is 13, so the window shows the 14th to the 28th.
            EXPECT_EQ(diary.current_day - (diary.cursor_row - 5), days - 15)
                << "top day of the window";
        });
        strokes(s, {SCAN_RIGHT, SCAN_RIGHT}).check([days] { expect_place({days - 1, 2, 19}); });
        s.stroke(SCAN_RIGHT).check([days] { expect_place({days - 1, 0, 19}); });
        // Three tabs go once round the columns, 0, 1, 2 and back to 0, without leaving the last
        // day.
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
    // The third step right leaves column 2 of day 14 for day 15 and scrolls the window to top 1.
    strokes(s, {SCAN_RIGHT, SCAN_RIGHT, SCAN_RIGHT}).check([] { expect_place({15, 0, 19}); });
    // Day 14 is still inside the window, so stepping back moves the cursor up to row 18 and
    // scrolls nothing.
    s.stroke(SCAN_LEFT).check([] { expect_place({14, 2, 18}); });
    repeat_stroke(s, SCAN_UP, 13).check([] { expect_place({1, 2, 5}); });
    // Two steps reach column 0 of day 1 on the top row; the third wraps to day 0 and scrolls the
    // window back to the 1st.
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
        // Seven steps from day 13 end on day 15, column 1. On the way they cross two day
        // boundaries and scroll once, so the comparison covers wrapping and scrolling as well as
        // plain steps.
        repeat_stroke(s, i == 0 ? SCAN_RIGHT : SCAN_TAB, 7).check([&, i] {
            screens[i].assign(machine.text.chars, machine.text.chars + TEXT_CELLS);
            attributes[i].assign(machine.text.attrs, machine.text.attrs + TEXT_CELLS);
        });
        run_on(s);
        // Removed so that the second run starts from the same state as the first.
        std::filesystem::remove(december_file);  // left empty by the unfinished run
    }
    EXPECT_EQ(screens[0], screens[1]);
    EXPECT_EQ(attributes[0], attributes[1]);
}

TEST_F(NavigationTest, OtherKeysMoveNothing)
{
    Script s;
    strokes(s, {SCAN_DOWN, SCAN_RIGHT});
    // Filled by the first check and read by the second while the script runs, so it has to outlive
    // run_on.
    std::vector<uint8_t> before;
    s.check([&] { before.assign(machine.text.attrs, machine.text.attrs + TEXT_CELLS); });
    strokes(s, {SCAN_BS, SCAN_A, SCAN_SPACE, SCAN_DEL, SCAN_F1}).check([&] {
        expect_place({1, 1, 6});
        EXPECT_EQ(std::vector<uint8_t>(machine.text.attrs, machine.text.attrs + TEXT_CELLS),
                  before);
    });
    EXPECT_EQ(run_on(s), SCRIPT_ENDED);
}

// The diary screen as a person sees it: both text planes and the graph.
struct ScreenImage {
    std::vector<uint16_t> chars;
    std::vector<uint8_t> attrs;
    std::vector<uint8_t> graphics;
    bool operator==(const ScreenImage&) const = default;
};

ScreenImage screen_image()
{
    // The rows of the graphics array lie one after another, so one pointer to the first byte spans
    // the whole plane.
    const uint8_t* plane = &machine.graphics[0][0];
    return {{machine.text.chars, machine.text.chars + TEXT_CELLS},
            {machine.text.attrs, machine.text.attrs + TEXT_CELLS},
            {plane, plane + GRAPHICS_HEIGHT * GRAPHICS_WIDTH}};
}

// A month file whose days all look different: each a temperature of its
// own, with its bar.
void write_month_of_temperatures(Month month)
{
    DayRecord records[MONTH_RECORDS] = {};
    stamp_dates(records, month);
    for (int i = 0; i < MONTH_RECORDS; i++) {
        // Gives 36.0 to 36.9, repeating every ten records. Neighbouring days differ, so a window
        // that is off by one day shows a wrong temperature on every row.
        std::snprintf(reinterpret_cast<char*>(records[i].temperature_text),
                      sizeof records[i].temperature_text, "36.%d", i % 10);
        bool out_of_range;
        records[i].bar_end = bar_end_for_temperature(records[i].temperature_text, &out_of_range);
    }
    // The length is passed explicitly because the records contain zero bytes, at which a plain C
    // string would end.
    write_file(month_file_name(month),
               std::string(reinterpret_cast<const char*>(records), MONTH_FILE_SIZE));
}

struct TodayCase {
    const char* name;
    DosDate today;
    std::vector<uint8_t> before;  // where the cursor is when HOME/CLR comes
    std::vector<uint8_t> arrows;  // the keys that reach today's temperature cell from there
    Place lands;
};

// HOME/CLR leaves exactly the screen that the arrows reaching today's
// temperature cell leave: today on its own row when the window shows it,
// else on the nearer edge with the window scrolled just far enough.
TEST_F(NavigationTest, HomeGoesToTodayAsTheArrowsWould)
{
    auto times = [](int n, uint8_t scan) { return std::vector<uint8_t>(n, scan); };
    // Takes the first list by value and appends to that copy, so c.before is intact when the
    // second script is built from it.
    auto then = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Below the window, day index 20 lands on row 19 with top 6. Above it, 30 steps down leave top
    // at 16 and 26 steps up bring day 4 to row 5. In the second case day 9 is already visible, so
    // the window stays and the row is 5 + 9 = 14.
    const TodayCase cases[] = {
        {"the 21st from day 1, below the window",
         {2026, 12, 21},
         {},
         times(20, SCAN_DOWN),
         {20, 0, 19}},
        {"in the window, from the diary column",
         {2026, 12, 10},
         {SCAN_DOWN, SCAN_DOWN, SCAN_RIGHT, SCAN_RIGHT},
         then({SCAN_LEFT, SCAN_LEFT}, times(7, SCAN_DOWN)),
         {9, 0, 14}},
        {"above the window", {2026, 12, 5}, times(30, SCAN_DOWN), times(26, SCAN_UP), {4, 0, 5}},
        {"the last day of February", {2026, 2, 28}, {}, times(27, SCAN_DOWN), {27, 0, 19}},
    };
    for (const TodayCase& c : cases) {
        SCOPED_TRACE(c.name);
        Month month{c.today.year, c.today.month};
        ScreenImage by_arrows, by_home;
        Script arrows;
        for (uint8_t scan : then(c.before, c.arrows)) arrows.stroke(scan);
        arrows.check([&] {
            expect_place(c.lands);
            by_arrows = screen_image();
        });
        // Written again before each of the two runs, so both start from the same file and their
        // screens can be compared.
        write_month_of_temperatures(month);
        EXPECT_EQ(run_on(arrows, c.today), SCRIPT_ENDED);

        Script home;
        for (uint8_t scan : c.before) home.stroke(scan);
        home.stroke(SCAN_HOME_CLR).check([&] {
            expect_place(c.lands);
            expect_highlight_on(c.lands);
            by_home = screen_image();
        });
        // Pressed again when already on today, the key must leave the screen as it is.
        home.stroke(SCAN_HOME_CLR).check([&] { EXPECT_TRUE(screen_image() == by_home); });
        write_month_of_temperatures(month);
        EXPECT_EQ(run_on(home, c.today), SCRIPT_ENDED);
        EXPECT_TRUE(by_home == by_arrows) << "the screen differs from the arrows'";
    }
}

struct OtherMonthCase {
    const char* name;
    DosDate today;
    Month open;
};

// In any month but today's, HOME/CLR changes nothing on the screen.
TEST_F(NavigationTest, HomeDoesNothingInAnotherMonth)
{
    // The cases differ from today in the month alone, in the year alone, and in a month too short
    // to have today's day number.
    const OtherMonthCase cases[] = {
        {"the month before", {2026, 12, 21}, {2026, 11}},
        {"the same month of another year", {2026, 12, 21}, {2025, 12}},
        {"the 31st, February open", {2027, 3, 31}, {2027, 2}},
    };
    for (const OtherMonthCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenImage before;
        Script s;
        // Leaves the start position first, so that a jump back to the first day would be noticed
        // too.
        strokes(s, {SCAN_DOWN, SCAN_DOWN, SCAN_RIGHT}).check([&] { before = screen_image(); });
        s.stroke(SCAN_HOME_CLR).check([&] {
            expect_place({2, 1, 7});
            EXPECT_TRUE(screen_image() == before) << "the screen changed";
        });
        write_month_of_temperatures(c.open);
        EXPECT_EQ(run_opening(s, opening_of(c.open), c.today), SCRIPT_ENDED);
    }
}

// The month HOME/CLR knows is the one on the screen: stepped away from
// today's month it does nothing, stepped back it finds today.
TEST_F(NavigationTest, HomeFollowsTheMonthsSteppedTo)
{
    Script s;
    s.stroke(SCAN_ROLL_DOWN).stroke(SCAN_HOME_CLR).check([] { expect_place({0, 0, 5}); });
    // Back in December the 21st has index 20, which lands on the bottom row with the 7th at the
    // top.
    s.stroke(SCAN_ROLL_UP).stroke(SCAN_HOME_CLR).check([] {
        expect_place({20, 0, 19});
        expect_highlight_on({20, 0, 19});
        EXPECT_EQ(text_row(19, 8, 9), "21");
    });
    EXPECT_EQ(run_on(s, {2026, 12, 21}), SCRIPT_ENDED);
}

TEST_F(NavigationTest, RandomKeySequencesFollowTheModel)
{
    const uint8_t keys[] = {SCAN_UP, SCAN_DOWN, SCAN_LEFT, SCAN_RIGHT, SCAN_TAB, SCAN_BS};
    const DosDate months[] = {{2026, 2, 1}, {2028, 2, 1}, {2026, 4, 1}, {2026, 1, 1}};
    // The fixed seed makes a failing sequence repeatable. One generator serves all the months, so
    // each sequence continues its stream.
    std::mt19937 random(1993);
    for (const DosDate& date : months) {
        Model model{
            month_length(static_cast<int16_t>(date.year - 1900), static_cast<int8_t>(date.month))};
        for (int sequence = 0; sequence < 8; sequence++) {
            Script s;
            // Runs of one key reach the ends of the month; single keys wander.
            for (int step = 0; step < 60; step++) {
                uint8_t key = keys[random() % std::size(keys)];
                // About one step in four repeats its key 1 to 20 times; the others press it once.
                int times = random() % 4 == 0 ? 1 + static_cast<int>(random() % 20) : 1;
                for (int t = 0; t < times; t++) {
                    model.go(key);
                    s.stroke(key);
                }
                Place want = model.place();
                // The model is already ahead by the time the script plays, so each check keeps its
                // own copy of the place expected at that step.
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
            // Each run starts the diary anew on the first day, so the model starts over too and
            // keeps only the month's length.
            model = Model{model.days};
            // Ends the whole test at the first sequence that fails, including failures raised by
            // the ASSERT lines, which by themselves leave only their own check.
            if (HasFailure()) return;
        }
    }
}

}  // namespace
