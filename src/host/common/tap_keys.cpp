#include "host/common/tap_keys.h"

#include <cstdlib>
#include <optional>

#include "screen/diary_state.h"

namespace {

// The table's cells as the frame draws them: from the separator left of each
// column to the one right of it, in frame pixels, end excluded. The date and
// the graph between them are no cells.
struct CellBox {
    int left, right;
};
constexpr CellBox cell_boxes[3] = {{74, 124}, {124, 154}, {293, GRAPHICS_WIDTH}};

struct Cell {
    int column;  // 0 temperature, 1 SEX, 2 diary
    int row;     // text row FIRST_DAY_ROW..LAST_DAY_ROW
};

static_assert(VISIBLE_DAYS - 1 + 2 <= std::tuple_size_v<decltype(TapKeys::scans)>,
              "the longest way: the window's height and two columns");

constexpr uint8_t ATTR_REVERSE = 0x04, ATTR_BLINK = 0x02;

bool is_marked(uint8_t attr)
{
    return (attr & (ATTR_REVERSE | ATTR_BLINK)) == (ATTR_REVERSE | ATTR_BLINK);
}

bool cell_is_marked(const TextScreen& screen, Cell cell)
{
    int first = (cell.row - 1) * TEXT_COLUMNS + column_x[cell.column] - 1;
    for (int i = 0; i < column_width[cell.column]; i++)
        if (!is_marked(screen.attrs[first + i])) return false;
    return true;
}

// The highlighted cell of the table, when it is the only highlight on the
// screen: a menu marks its choice while the cell it came from stays marked.
std::optional<Cell> highlighted_cell(const TextScreen& screen)
{
    int marked = 0;
    for (uint8_t attr : screen.attrs) marked += is_marked(attr);
    for (int row = FIRST_DAY_ROW; row <= LAST_DAY_ROW; row++) {
        for (int column = 0; column < 3; column++) {
            Cell cell{column, row};
            if (cell_is_marked(screen, cell) && marked == column_width[column]) return cell;
        }
    }
    return std::nullopt;
}

std::optional<Cell> cell_at(int x, int y)
{
    if (y < (FIRST_DAY_ROW - 1) * CELL_HEIGHT || y >= LAST_DAY_ROW * CELL_HEIGHT)
        return std::nullopt;
    for (int column = 0; column < 3; column++)
        if (x >= cell_boxes[column].left && x < cell_boxes[column].right)
            return Cell{column, y / CELL_HEIGHT + 1};
    return std::nullopt;
}

// steps presses of forward, or of backward for a negative count.
void add_moves(TapKeys& keys, int steps, uint8_t forward, uint8_t backward)
{
    for (int i = 0; i < std::abs(steps); i++)
        keys.scans[keys.count++] = steps > 0 ? forward : backward;
}

}  // namespace

TapKeys keys_for_tap(const TextScreen& screen, int x, int y)
{
    TapKeys keys;
    std::optional<Cell> to = cell_at(x, y);
    std::optional<Cell> from = highlighted_cell(screen);
    if (!to || !from) return keys;
    if (to->row == from->row && to->column == from->column) {
        keys.scans[keys.count++] = SCAN_RETURN;
        return keys;
    }
    add_moves(keys, to->row - from->row, SCAN_DOWN, SCAN_UP);
    add_moves(keys, to->column - from->column, SCAN_RIGHT, SCAN_LEFT);
    return keys;
}

bool editing_a_cell(const TextScreen& screen)
{
    return screen.cursor.display && screen.cursor.row >= FIRST_DAY_ROW &&
           screen.cursor.row <= LAST_DAY_ROW;
}
