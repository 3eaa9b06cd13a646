// The diary screen: the frame, the day rows and the help lines (the bars: screen/graph.h).
#pragma once

#include <cstdint>

// Frame and title, drawn once at start-up on the graphics plane.
void draw_frame();

// Day rows on text rows 5..19.
void draw_day_rows();
void redraw_day_row(int16_t row);

// Help lines in rows 22..24: groups of four entries, each ended by its first
// empty entry.
extern const char* const rule_texts[16];
// Blanks the help area, everything from column 2 of row 21 to the end of the
// screen (the count runs 81 cells past it, which are dropped).
void blank_help_area();
void show_navigation_help();
void show_field_help();
