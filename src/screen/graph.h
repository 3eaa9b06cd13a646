// The temperature bar graph: its scale, the bars of the 15 visible days and
// the scroll of the bar block. Nothing else knows where a bar lies.
#pragma once

#include <cstdint>

// The scale, in graphics x: 35.5 degrees at BAR_START, 70 dots a degree, up
// to 37.5 degrees at BAR_FULL. A record's bar_end is where its bar ends.
constexpr int16_t BAR_START = 153;  // also the bar_end of a day without a bar
constexpr int16_t BAR_FULL = 293;

// bar_end for a temperature text: BAR_START..BAR_FULL, BAR_START outside
// 35.5..37.5 (then *out_of_range is set). Reads no further than the field's 6
// bytes, so a damaged record without its terminator is safe.
int16_t bar_end_for_temperature(const uint8_t* text, bool* out_of_range);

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
