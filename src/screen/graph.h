// The temperature bar graph: the bars of the 15 visible days on the scale
// (month/temperature_scale.h) and the scroll of the bar block.
#pragma once

#include <cstdint>

#include "month/temperature_scale.h"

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
