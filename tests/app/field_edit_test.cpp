// RETURN on a cell: the bar from the temperature, the step to the next cell,
// and what the screen shows when the edit is over.
#include <cmath>

#include "app/field_edit.h"
#include "diary_fixture.h"
#include "screen/graph.h"

namespace {

using FieldEditTest = DiaryTest;

struct Cell {
    int16_t day, column, row;
};

// Starts the diary on a month whose records `fill` wrote to the file, puts the
// cursor on `cell` and runs one edit there.
int run_edit(const Script& script, Cell cell, void (*fill)(DayRecord*))
{
    DayRecord records[MONTH_RECORDS] = {};
    for (int i = 0; i < MONTH_RECORDS; i++)
        records[i] = DayRecord{126, 12, static_cast<uint8_t>(i + 1), {}, {}, {}, BAR_START};
    fill(records);
    write_file(december_file, std::string(reinterpret_cast<const char*>(records), MONTH_FILE_SIZE));
    reset_all_state();
    return run_scripted(script, [cell] {
        machine.have_fixed_date = true;
        machine.fixed_date = december_2026;
        start_up();
        diary.current_day = cell.day;
        diary.cursor_column = cell.column;
        diary.cursor_row = cell.row;
        return edit_field();
    });
}

// RETURN after the editor has settled: the text is accepted as it stands.
Script accept_unchanged()
{
    Script s;
    s.wait_ms(500).stroke(SCAN_RETURN).wait_ms(500);
    return s;
}

void expect_navigation_again_at(Cell cell)
{
    EXPECT_EQ(diary.current_day, cell.day);
    EXPECT_EQ(diary.cursor_column, cell.column);
    EXPECT_EQ(diary.cursor_row, cell.row);
    EXPECT_EQ(text_attr(column_x[cell.column], cell.row), marked);
    EXPECT_EQ(screen_text(4, 22, "【第１条】"), to_sjis("【第１条】"));
    EXPECT_FALSE(machine.text.cursor.display);
}

TEST_F(FieldEditTest, TemperatureSetsTheBarAndBeepsOutsideTheScale)
{
    struct Case {
        const char* text;
        int16_t bar_end;
        bool beep;
    } cases[] = {{"37.6", BAR_START, true},
                 {"36.3", 208, false},
                 {"", BAR_START, false},
                 {"35.5", BAR_START, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        static const char* text;
        text = c.text;
        int result = run_edit(accept_unchanged(), {2, 0, 7}, [](DayRecord* r) {
            set_text(r[2].temperature_text, text);
            r[2].bar_end = 250;
        });
        // Accepted as it stands (even empty): the cursor moves on to the SEX cell.
        EXPECT_EQ(result, 0);
        expect_navigation_again_at({2, 1, 7});
        const DayRecord& r = diary.month_records[2];
        EXPECT_EQ(r.bar_end, c.bar_end);
        EXPECT_STREQ(reinterpret_cast<const char*>(r.temperature_text), c.text);
        ASSERT_EQ(machine.speaker.log.size(), c.beep ? 1u : 0u);
        if (c.beep) {
            EXPECT_EQ(machine.speaker.log[0].frequency_hz,
                      static_cast<int>(std::lround(2457600.0 / 932)));
            EXPECT_EQ(machine.speaker.log[0].duration_us, 100'000);
        }
    }
}

TEST_F(FieldEditTest, AcceptedDiaryTextInTheLastRowScrollsToTheNextDay)
{
    int result = run_edit(accept_unchanged(), {14, 2, 19}, [](DayRecord* r) {
        set_text(r[14].diary_text, "abc");
        r[14].bar_end = 200;
    });
    EXPECT_EQ(result, 0);
    expect_navigation_again_at({15, 0, 19});
    EXPECT_EQ(text_row(19, 8, 9), "16");
    EXPECT_EQ(text_row(18, 8, 9), "15");
    EXPECT_EQ(text_row(18, 38, 40), "abc");
    EXPECT_EQ(diary.month_records[14].bar_end, 200) << "a diary edit leaves the bar alone";
    EXPECT_TRUE(machine.speaker.log.empty());
}

TEST_F(FieldEditTest, AcceptedEditOnTheLastDayStaysOnIt)
{
    int result = run_edit(accept_unchanged(), {30, 2, 19},
                          [](DayRecord* r) { set_text(r[30].diary_text, "end"); });
    EXPECT_EQ(result, 0);
    expect_navigation_again_at({30, 0, 19});
}

TEST_F(FieldEditTest, CancelledEditKeepsTheCellButStillSetsTheBar)
{
    Script s;
    s.wait_ms(500).stroke(SCAN_ESC).wait_ms(500);
    int result = run_edit(s, {2, 0, 7}, [](DayRecord* r) {
        set_text(r[2].temperature_text, "36.5");
        r[2].bar_end = 250;
    });
    EXPECT_EQ(result, 2);
    expect_navigation_again_at({2, 0, 7});
    EXPECT_EQ(diary.month_records[2].bar_end, 223);
}

}  // namespace
