// The text screen's attribute fills, blanks and row moves, written straight
// into the planes without the console.
#include "pc98/text_screen.h"

#include <cstring>

#include "machine/machine.h"

namespace {

// The attribute bits each style adds to colour x 32: shown, reverse, blink.
constexpr uint8_t style_bits[4] = {0x01, 0x05, 0x03, 0x07};
static_assert(STYLE_REVERSE_BLINK == sizeof style_bits - 1);

int cell_index(int column, int row) { return (row - 1) * TEXT_COLUMNS + (column - 1); }

// Visits |count| cells from (column, row) in reading order, or backwards for a
// negative count; cells off the screen are dropped.
template <typename Visit>
void for_each_cell(int16_t column, int16_t row, int16_t count, Visit visit)
{
    int index = cell_index(column, row);
    int step = count < 0 ? -1 : 1;
    for (int n = count < 0 ? -count : count; n > 0; n--, index += step) {
        if (index >= 0 && index < TEXT_CELLS) visit(index);
    }
}

}  // namespace

int16_t fill_attributes(int16_t column, int16_t row, int16_t count, uint8_t colour, uint16_t style)
{
    if (style > STYLE_REVERSE_BLINK) return -1;
    uint8_t attribute = static_cast<uint8_t>(colour * 32 + style_bits[style]);
    for_each_cell(column, row, count, [&](int i) { machine.text.attrs[i] = attribute; });
    return 0;
}

void clear_cells(int16_t column, int16_t row, int16_t count)
{
    for_each_cell(column, row, count, [](int i) {
        machine.text.chars[i] &= 0xFF00;
        machine.text.attrs[i] = 0x01;
    });
}

void move_text_rows(int16_t destination_row, int16_t source_row, int16_t count)
{
    if (count <= 0) return;
    auto cells = static_cast<size_t>(count) * TEXT_COLUMNS;
    std::memmove(&machine.text.chars[destination_row * TEXT_COLUMNS],
                 &machine.text.chars[source_row * TEXT_COLUMNS], cells * sizeof(uint16_t));
    std::memmove(&machine.text.attrs[destination_row * TEXT_COLUMNS],
                 &machine.text.attrs[source_row * TEXT_COLUMNS], cells);
}
