// STUB: replaced by frame.cpp, day_rows.cpp, help_lines.cpp, graph.cpp.
#include "screen/screen.h"
void draw_frame() {}
void draw_day_rows() {}
void redraw_day_row(int16_t) {}
const char* const rule_texts[16] = {};
void show_navigation_help() {}
void show_field_help() {}
void draw_graph() {}
void redraw_current_bar() {}
void redraw_bar(int16_t) {}
