// The highlighted cell and the 15-day window over the month.
//
//     row  5  day t          the window is not stored: t = current_day - (cursor_row - 5)
//     ...                    the cursor moves within rows 5..19; leaving them
//     row 19  day t + 14     scrolls the window by one day
//
// A scroll moves the other 14 text rows and the graph block as they are and
// draws only the entering day's row and bar.
//
// HOME/CLR goes to today's temperature cell in today's month by the very
// steps of left, then down (or up), so the screen ends as those keys leave
// it: today on its own row when the window shows it, else on the window's
// nearer edge with the window scrolled just far enough, and the cells passed
// in the plain yellow an unmarked cell keeps.
#include "app/diary.h"
#include "pc98/colours.h"
#include "pc98/console.h"
#include "pc98/keyboard.h"
#include "pc98/text_screen.h"
#include "screen/graph.h"
#include "screen/screen.h"

namespace {

void scroll_forward()
{
    move_text_rows(FIRST_DAY_ROW - 1, FIRST_DAY_ROW, LAST_DAY_ROW - FIRST_DAY_ROW);
    redraw_day_row(LAST_DAY_ROW);
    scroll_graph_forward();
}

void scroll_backward()
{
    move_text_rows(FIRST_DAY_ROW, FIRST_DAY_ROW - 1, LAST_DAY_ROW - FIRST_DAY_ROW);
    redraw_day_row(FIRST_DAY_ROW);
    scroll_graph_backward();
}

void step_down()
{
    diary.cursor_row++;
    diary.current_day++;
    if (diary.cursor_row <= LAST_DAY_ROW) return;
    diary.cursor_row = LAST_DAY_ROW;
    if (diary.current_day >= diary.days_in_month) {
        diary.current_day = static_cast<int16_t>(diary.days_in_month - 1);
        return;
    }
    scroll_forward();
}

void step_up()
{
    diary.cursor_row--;
    diary.current_day--;
    if (diary.cursor_row >= FIRST_DAY_ROW) return;
    diary.cursor_row = FIRST_DAY_ROW;
    if (diary.current_day < 0) {
        diary.current_day = 0;
        return;
    }
    scroll_backward();
}

// Today's record index while today's month is open, else -1.
int16_t todays_record()
{
    const Today& today = diary.today;
    if (diary.month != Month{today.year, today.month}) return -1;
    if (today.day < 1 || today.day > diary.days_in_month) return -1;
    return static_cast<int16_t>(today.day - 1);
}

}  // namespace

void mark_current_cell(uint16_t style)
{
    fill_attributes(column_x[diary.cursor_column], diary.cursor_row,
                    column_width[diary.cursor_column], YELLOW, style);
}

int16_t move_cursor(uint16_t key)
{
    // Unmarked before any scroll, so that the moved rows carry no highlight.
    mark_current_cell(STYLE_PLAIN);
    switch (key) {
    case KEY_LEFT:
        if (--diary.cursor_column < 0) {
            diary.cursor_column = COLUMN_DIARY;
            step_up();
        }
        break;
    case KEY_RIGHT:
    case KEY_TAB:
        if (++diary.cursor_column > COLUMN_DIARY) {
            diary.cursor_column = 0;
            step_down();
        }
        break;
    case KEY_UP: step_up(); break;
    case KEY_DOWN: step_down(); break;
    default: break;
    }
    console_move(column_x[diary.cursor_column], diary.cursor_row);
    mark_current_cell(STYLE_REVERSE_BLINK);
    return 0;
}

void go_to_today()
{
    int16_t today = todays_record();
    if (today < 0) return;
    while (diary.cursor_column > COLUMN_TEMPERATURE) move_cursor(KEY_LEFT);
    while (diary.current_day < today) move_cursor(KEY_DOWN);
    while (diary.current_day > today) move_cursor(KEY_UP);
}
