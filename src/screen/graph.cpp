// The temperature bars in the graph column (x 153..293, y 62..304). A day's
// bar is a box from x 153 to its record's bar_end over the 17-dot band p of
// its text row r = p + 1, y 16p - 1 .. 16p + 15; neighbouring bands share the
// row of the dotted rule between them.
//
//   bar_end  BAR_START    the lowest temperature: a one-dot yellow column
//            BAR_FULL     the highest: full scale
//   (month/temperature_scale.h)
//
// A scroll moves the bands of 14 days as one block through GGET and GPUT1:
//
//   forward   bands 5..18 (y 79..303) up to y 63, the entering bar in band 18
//   backward  bands 4..17 (y 63..287) down to y 79, the entering bar in band 4
#include "screen/graph.h"

#include <cstring>

#include "pc98/colours.h"
#include "pc98/lio.h"
#include "screen/diary_state.h"

namespace {

constexpr int16_t FIRST_BAND = FIRST_DAY_ROW - 1;
constexpr int16_t LAST_BAND = LAST_DAY_ROW - 1;
// One short of full scale: the erase leaves the frame's rule at BAR_FULL.
constexpr int16_t ERASE_END = BAR_FULL - 1;
constexpr uint8_t DRAW_FILLED_BOX = 2;

void filled_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t outline, uint8_t fill)
{
    lio_line(x1, y1, x2, y2, outline, DRAW_FILLED_BOX, 1, fill, 0, 0, nullptr);
}

constexpr int16_t band_top(int16_t p) { return static_cast<int16_t>(16 * p - 1); }
constexpr int16_t band_bottom(int16_t p) { return static_cast<int16_t>(16 * p + 15); }

void draw_bar(int16_t p, int16_t bar_end)
{
    filled_box(BAR_START, band_top(p), bar_end, band_bottom(p), YELLOW, CYAN);
}

void erase_and_draw_bar(int16_t p, int16_t bar_end)
{
    filled_box(BAR_START, band_top(p), ERASE_END, band_bottom(p), BLACK, BLACK);
    draw_bar(p, bar_end);
}

int16_t within_scale(int16_t bar_end)
{
    if (bar_end < BAR_START) return BAR_START;
    if (bar_end > BAR_FULL) return BAR_FULL;
    return bar_end;
}

DayRecord* current_record()
{
    if (diary.current_day < 0 || diary.current_day >= MONTH_RECORDS) return nullptr;
    return &diary.month_records[diary.current_day];
}

}  // namespace

void draw_graph()
{
    // The outline takes the foreground colour over the row rules, the
    // separators' inner columns and the heading rule.
    filled_box(BAR_START, band_top(FIRST_BAND) - 1, BAR_FULL, band_bottom(LAST_BAND) + 1,
               FOREGROUND, BLACK);
    for (int16_t i = 0; i < VISIBLE_DAYS; i++) {
        DayRecord& r = diary.month_records[i];
        r.bar_end = within_scale(r.bar_end);  // kept, so the month file gets it too
        draw_bar(static_cast<int16_t>(FIRST_BAND + i), r.bar_end);
    }
}

void redraw_current_bar()
{
    const DayRecord* r = current_record();
    if (!r) return;
    erase_and_draw_bar(static_cast<int16_t>(diary.cursor_row - 1), r->bar_end);
}

void redraw_bar(int16_t p)
{
    DayRecord* r = current_record();
    if (!r) return;
    r->bar_end = within_scale(r->bar_end);
    erase_and_draw_bar(p, r->bar_end);
}

void move_bars_up()
{
    move_graphics_rect(BAR_START, band_top(FIRST_BAND + 1), BAR_FULL, band_bottom(LAST_BAND),
                       BAR_START, band_top(FIRST_BAND));
}

void move_bars_down()
{
    move_graphics_rect(BAR_START, band_top(FIRST_BAND), BAR_FULL, band_bottom(LAST_BAND - 1),
                       BAR_START, band_top(FIRST_BAND + 1));
}

void scroll_graph_forward()
{
    move_bars_up();
    redraw_bar(LAST_BAND);
}

void scroll_graph_backward()
{
    move_bars_down();
    redraw_bar(FIRST_BAND);
}
