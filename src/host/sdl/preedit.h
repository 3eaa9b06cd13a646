// The text an input method is editing before it commits it (its pre-edit
// text), drawn over the frame where it will land: from the console cursor
// on, in the machine's own glyphs.
#pragma once

#include <cstdint>
#include <string>

// Draws the Shift JIS text into a 640 x 400 frame from text cell (column,
// row), 1-based, as the console would write it there once committed (its
// colour on black), underlined. What would pass the right edge of the screen
// is left out; nothing wraps.
void draw_preedit(uint32_t* pixels, const std::string& sjis, int column, int row);

constexpr uint32_t PREEDIT_PAPER = 0x000000;
