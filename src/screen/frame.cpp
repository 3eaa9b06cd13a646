// The fixed picture behind the text: title bar, today's date, the day table's
// frame with its headings, row rules and date strokes, and the help panel.
// Drawn once at start-up; later shapes cover earlier ones.
//
//   y   0..25   title bar (0..18) and its shadow        x  4..73  date
//      28..43   today's date from x 560                    76..121 temperature
//      44..46   top border                                124..151 SEX
//      47..62   headings, solid rule at 62                154..292 graph
//      64..303  15 day rows, dotted rule on each last row 295..631 diary
//     304..306  bottom border
//     312..327  help heading over the panel's edge
//     318..399  help panel
#include <cstdio>
#include <cstring>

#include "month/temperature_scale.h"
#include "pc98/colours.h"
#include "pc98/lio.h"
#include "screen/diary_state.h"
#include "screen/screen.h"

namespace {

constexpr uint8_t DRAW_LINE = 0, DRAW_FILLED_BOX = 2;
constexpr uint16_t SOLID = 0xFFFF, DOTTED = 0xAAAA;

void filled_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t outline, uint8_t fill)
{
    lio_line(x1, y1, x2, y2, outline, DRAW_FILLED_BOX, 1, fill, 0, 0, nullptr);
}

void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, uint16_t pattern)
{
    lio_line(x1, y1, x2, y2, colour, DRAW_LINE, 1, static_cast<uint8_t>(pattern),
             static_cast<uint8_t>(pattern >> 8), 0, nullptr);
}

struct Box {
    int16_t x1, y1, x2, y2;
    uint8_t outline, fill;
};

constexpr Box frame_boxes[] = {
    {7, 8, 637, 25, BLUE, BLUE},                          // shadow of the title bar
    {0, 0, 632, 18, YELLOW, CYAN},                        // title bar
    {0, 47, 3, 305, YELLOW, YELLOW},                      // left border
    {632, 47, 639, 305, YELLOW, YELLOW},                  // right border
    {0, 44, 639, 46, YELLOW, YELLOW},                     // top border
    {0, 304, 639, 306, YELLOW, YELLOW},                   // bottom border
    {74, 47, 75, 303, YELLOW, YELLOW},                    // after the date column
    {122, 47, 123, 303, YELLOW, YELLOW},                  // after the temperature column
    {BAR_START - 1, 47, BAR_START, 303, YELLOW, YELLOW},  // after the SEX column
    {BAR_FULL, 47, BAR_FULL + 1, 303, YELLOW, YELLOW},    // after the graph column
};
static_assert(sizeof frame_boxes / sizeof frame_boxes[0] == 10);

constexpr Box help_panel = {0, 318, 639, 399, YELLOW, BLUE};

// A rule under each day row and the two strokes that make its date read
// year/month/day, for text row 4 + i.
void draw_row_lines(int16_t i)
{
    auto y = static_cast<int16_t>(16 * i);
    line(4, y + 63, 635, y + 63, YELLOW, DOTTED);
    line(30, y + 52, 23, y + 59, YELLOW, SOLID);  // text column 4
    line(54, y + 52, 47, y + 59, YELLOW, SOLID);  // text column 7
}

struct Label {
    const char* text;
    int16_t x, y;
    uint8_t placement;
    uint8_t foreground, background;
};

constexpr Label labels[] = {
    {"\x88\xe7\x8e\x99\x93\xfa\x8bL\x81\x95\x8a\xee\x91"
     "b\x91\xcc\x89\xb7   \x82m\x82n\x82q\x82"
     "d\x82k         VER 1.00",  // 育児日記＆基礎体温   ＮＯＲＥＬ         VER 1.00
     0, 0, 3, RED, CYAN},
    {"\x81y\x82\xcc\x82\xe9\x82\xa6\x82\xc6\x82\xcc\x82\xa8\x96\xf1\x91\xa9\x81z",  // 【のるえとのお約束】
     1, 312, 1, YELLOW, MAGENTA},
    {nullptr, 560, 28, 0, YELLOW, BLUE},            // today's date
    {"\x93\xfa\x95t", 19, 3, 2, YELLOW, BLACK},     // 日付
    {"\x91\xcc\x89\xb7", 81, 3, 2, YELLOW, BLACK},  // 体温
    {"SEX", 126, 3, 2, YELLOW, BLACK},
    {"\x83O\x83\x89\x83t", 200, 3, 2, YELLOW, BLACK},       // グラフ
    {"\x93\xfa          \x8bL", 411, 3, 2, YELLOW, BLACK},  // 日          記
};

// The date as year.month.day without leading zeros, the year cut to 4
// characters and the month and day to 2.
void format_today(char* out, size_t size)
{
    char year[8], month[8], day[8];
    std::snprintf(year, sizeof year, "%d", diary.today.year);
    std::snprintf(month, sizeof month, "%d", diary.today.month);
    std::snprintf(day, sizeof day, "%d", diary.today.day);
    year[4] = month[2] = day[2] = '\0';
    std::snprintf(out, size, "%s.%s.%s", year, month, day);
}

// draw_graphic_text turns the text it draws into JIS codes, so it gets a copy.
void draw_label(const Label& label, const char* text)
{
    char copy[64];
    std::snprintf(copy, sizeof copy, "%s", text);
    draw_graphic_text(copy, label.x, label.y, label.foreground, label.background, label.placement);
}

}  // namespace

void draw_frame()
{
    char date[32];
    format_today(date, sizeof date);

    for (const Box& b : frame_boxes) filled_box(b.x1, b.y1, b.x2, b.y2, b.outline, b.fill);
    for (int16_t i = 1; i <= 15; i++) draw_row_lines(i);
    filled_box(help_panel.x1, help_panel.y1, help_panel.x2, help_panel.y2, help_panel.outline,
               help_panel.fill);

    for (const Label& label : labels) draw_label(label, label.text ? label.text : date);

    line(4, 62, 635, 62, YELLOW, SOLID);  // under the headings
}
