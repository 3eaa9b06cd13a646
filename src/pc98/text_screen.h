// Direct writes to the text screen's two planes (layout in machine/machine.h).
#pragma once

#include <cstdint>

// The styles fill_attributes lays over a colour; every one keeps the cells shown.
enum CellStyle : uint16_t {
    STYLE_PLAIN = 0,
    STYLE_REVERSE = 1,
    STYLE_BLINK = 2,
    STYLE_REVERSE_BLINK = 3,
};

// Attribute colour x 32 + the style's bits over |count| cells from (column,
// row), forwards for count > 0, backwards for count < 0. -1 for a style
// other than the four (nothing written).
int16_t fill_attributes(int16_t column, int16_t row, int16_t count, uint8_t colour, uint16_t style);
// Blank cells: character 0 in the low byte, attribute 01h.
void clear_cells(int16_t column, int16_t row, int16_t count);
// Copies count whole rows (0-based) of both planes, as through a temporary copy.
void move_text_rows(int16_t destination_row, int16_t source_row, int16_t count);
