// The console: a cursor, Shift JIS output at it, cursor shapes and block copies.
#pragma once

#include <cstdint>

void console_move(int column, int row);  // 1-based; off the screen is ignored
int console_column();
int console_row();
void console_write(const char* text);
void console_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A lead byte prints nothing; the next byte completes the character.
void console_put(uint8_t byte);
void console_cursor_shape(int shape);  // 0 hidden, 1 block, 2 underline
// 1 after copying the rectangle (corners included) to the destination; 0 when
// either rectangle leaves the screen or is empty.
int console_copy_block(int left, int top, int right, int bottom, int destination_left,
                       int destination_top);
