// The temperature bar graph: its scale, the bars of the 15 visible days and
// the scroll of the bar block. Nothing else knows where a bar lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "month/month_format.h"

// The scale, in graphics x: 35.5 degrees at BAR_START, 70 dots a degree, up
// to 37.5 degrees at BAR_FULL. A record's bar_end is where its bar ends.
constexpr int16_t BAR_START = 153;  // also the bar_end of a day without a bar
constexpr int16_t BAR_FULL = 293;
constexpr float LOWEST_TEMPERATURE = 35.5f;
constexpr float HIGHEST_TEMPERATURE = 37.5f;
constexpr float DOTS_PER_DEGREE = 70.0f;
static_assert(BAR_START + (HIGHEST_TEMPERATURE - LOWEST_TEMPERATURE) * DOTS_PER_DEGREE == BAR_FULL);

// The scale's two readings of a text are inline, so that the tools writing
// month files give a day exactly the bar the diary gives it without linking
// the screen.

// The temperature a text stands for: its leading decimal number as strtod
// reads it (blanks, a sign, digits with a point), but in any locale and no
// further than the field's 6 bytes, so a damaged record without its
// terminator is safe; nullopt when the text does not begin with a number.
// With at most six digits the digits and the power of ten are exact, so the
// one division rounds as strtod does.
inline std::optional<double> temperature_value(const uint8_t* text)
{
    size_t size = sizeof(DayRecord::temperature_text);
    if (const void* end = std::memchr(text, 0, size))
        size = static_cast<size_t>(static_cast<const uint8_t*>(end) - text);
    size_t i = 0;
    while (i < size && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) i++;
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    double digits = 0, scale = 1;
    bool point = false, any_digit = false;
    for (; i < size; i++) {
        if (text[i] == '.' && !point) {
            point = true;
        } else if (text[i] >= '0' && text[i] <= '9') {
            digits = digits * 10 + (text[i] - '0');
            if (point) scale *= 10;
            any_digit = true;
        } else {
            break;
        }
    }
    if (!any_digit) return std::nullopt;
    double value = digits / scale;
    return negative ? -value : value;
}

// bar_end for a temperature text: BAR_START..BAR_FULL, BAR_START outside
// 35.5..37.5 (then *out_of_range is set: the diary beeps) and for an empty text.
inline int16_t bar_end_for_temperature(const uint8_t* text, bool* out_of_range)
{
    *out_of_range = false;
    if (text[0] == 0) return BAR_START;
    std::optional<double> t = temperature_value(text);
    if (!t || !(*t >= LOWEST_TEMPERATURE && *t <= HIGHEST_TEMPERATURE)) {
        *out_of_range = true;
        return BAR_START;
    }
    return static_cast<int16_t>((*t - LOWEST_TEMPERATURE) * DOTS_PER_DEGREE + BAR_START);
}

// The graph's outline and the bars of days 1..15, each record's bar_end
// brought within the scale first (and kept so).
void draw_graph();
// The current day's bar, on the cursor's row.
void redraw_current_bar();
// The current day's bar in band p, the band of text row p + 1, its bar_end
// brought within the scale first.
void redraw_bar(int16_t p);

// The window scrolls a day later (forward) or earlier (backward): the other
// 14 bars move a band up or down as one block, and the current day's bar,
// which enters, is drawn on the last or the first day row.
void scroll_graph_forward();
void scroll_graph_backward();
// The block move alone, a band up or down.
void move_bars_up();
void move_bars_down();
