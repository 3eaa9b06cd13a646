// The console over the text screen: Shift JIS output at a cursor in the
// attribute DOS's console had at start, carriage return and line feed, a
// scroll at the bottom, cursor shapes and rectangle copies.
#include "pc98/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "machine/jis.h"
#include "machine/machine.h"
#include "pc98/pc98_state.h"

namespace {

TextCursor& cursor() { return machine.text.cursor; }

void scroll_up()
{
    TextScreen& t = machine.text;
    // Source and destination overlap, hence memmove. Characters take two bytes a cell and
    // attributes one, so only this count is scaled.
    std::memmove(t.chars, t.chars + TEXT_COLUMNS, sizeof(uint16_t) * (TEXT_CELLS - TEXT_COLUMNS));
    std::memmove(t.attrs, t.attrs + TEXT_COLUMNS, TEXT_CELLS - TEXT_COLUMNS);
    for (int i = TEXT_CELLS - TEXT_COLUMNS; i < TEXT_CELLS; i++) {
        t.chars[i] = 0x20;
        t.attrs[i] = t.console_attribute;
    }
}

// The column is kept, so a line feed alone goes straight down.
void next_row()
{
    if (++cursor().row > TEXT_ROWS) {
        scroll_up();
        cursor().row = TEXT_ROWS;
    }
}

// The wrap comes at once, not with the next character: filling the bottom right cell already
// scrolls the screen.
void advance()
{
    if (++cursor().column > TEXT_COLUMNS) {
        cursor().column = 1;
        next_row();
    }
}

void put_cell(uint16_t word)
{
    // The cursor counts from 1 and the cells from 0: row 2, column 1 is cell TEXT_COLUMNS. Nothing
    // is checked here, so the cursor must be on the screen.
    int i = (cursor().row - 1) * TEXT_COLUMNS + cursor().column - 1;
    machine.text.chars[i] = word;
    machine.text.attrs[i] = machine.text.console_attribute;
    advance();
}

void put_single(uint8_t byte)
{
    switch (byte) {
    case '\r': cursor().column = 1; break;
    case '\n': next_row(); break;
    default: put_cell(text_word_single(byte)); break;
    }
}

void put_double(uint8_t lead, uint8_t trail)
{
    if (cursor().column == TEXT_COLUMNS) {  // no half character at the right edge
        cursor().column = 1;
        next_row();
    }
    uint16_t jis = sjis_to_jis(lead, trail);
    put_cell(text_word_left(jis));
    put_cell(text_word_right(jis));
}

bool on_screen(int column, int row)
{
    return column >= 1 && column <= TEXT_COLUMNS && row >= 1 && row <= TEXT_ROWS;
}

}  // namespace

void console_move(int column, int row)
{
    if (!on_screen(column, row)) return;
    cursor().column = column;
    cursor().row = row;
}

int console_column() { return cursor().column; }
int console_row() { return cursor().row; }

void console_put(uint8_t byte)
{
    // A held lead byte outlives the call, with 0 meaning none. If the next byte cannot complete
    // it, both are handled in turn: 82h then 0Dh shows 82h as a single character and then returns
    // the carriage.
    if (pc98.pending_lead) {
        uint8_t lead = pc98.pending_lead;
        pc98.pending_lead = 0;
        if (is_sjis_trail(byte)) {
            put_double(lead, byte);
            return;
        }
        put_single(lead);  // a lone lead byte shows as itself
    }
    if (is_sjis_lead(byte)) {
        pc98.pending_lead = byte;
        return;
    }
    put_single(byte);
}

void console_write(const char* text)
{
    for (const char* p = text; *p; p++) console_put(static_cast<uint8_t>(*p));
}

void console_format(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    // Longer output is cut to 511 bytes and the terminator.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    console_write(buffer);
}

void console_cursor_shape(int shape)
{
    switch (shape) {
    // The scan lines stay as they were, so show_cursor brings back the last shape.
    case 0: cursor().display = false; break;
    case 1:
        cursor().display = true;
        cursor().top = 0;
        cursor().bottom = 15;
        break;
    case 2:
        cursor().display = true;
        cursor().top = 12;
        cursor().bottom = 15;
        break;
    default: return;
    }
}

int console_copy_block(int left, int top, int right, int bottom, int destination_left,
                       int destination_top)
{
    if (left > right || top > bottom) return 0;
    int destination_right = destination_left + (right - left);
    int destination_bottom = destination_top + (bottom - top);
    // With the edges in order, two opposite corners on the screen put the whole rectangle on it.
    if (!on_screen(left, top) || !on_screen(right, bottom) ||
        !on_screen(destination_left, destination_top) ||
        !on_screen(destination_right, destination_bottom))
        return 0;
    int width = right - left + 1;
    // The whole source is read before anything is written, so the rectangles may overlap. Copied
    // directly, rows 1 to 3 moved down by one would overwrite row 2 before it was read.
    uint16_t chars[TEXT_CELLS];
    uint8_t attrs[TEXT_CELLS];
    for (int r = top; r <= bottom; r++) {
        int from = (r - 1) * TEXT_COLUMNS + left - 1;
        // Rows are packed without gaps: for columns 3 to 6 the width is 4, and the second row
        // starts at chars[4].
        std::memcpy(&chars[(r - top) * width], &machine.text.chars[from], sizeof(uint16_t) * width);
        std::memcpy(&attrs[(r - top) * width], &machine.text.attrs[from], width);
    }
    for (int r = 0; r <= bottom - top; r++) {
        int to = (destination_top + r - 1) * TEXT_COLUMNS + destination_left - 1;
        std::memcpy(&machine.text.chars[to], &chars[r * width], sizeof(uint16_t) * width);
        std::memcpy(&machine.text.attrs[to], &attrs[r * width], width);
    }
    return 1;
}
