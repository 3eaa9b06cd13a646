// What the page's touch screen asks of the program's screen: the keys a tap
// needs (host/common/tap_keys.h) and whether a cell is being edited.
#include "host/common/tap_keys.h"

extern "C" {

// The keys for a tap at (x, y) on the frame: their count, then their PC-98
// scan codes, for the page to send one stroke at a time.
__attribute__((export_name("web_keys_for_tap"))) const uint8_t* web_keys_for_tap(int x, int y)
{
    static uint8_t answer[1 + std::tuple_size_v<decltype(TapKeys::scans)>];
    TapKeys keys = keys_for_tap(machine.text, x, y);
    answer[0] = static_cast<uint8_t>(keys.count);
    for (int i = 0; i < keys.count; i++) answer[1 + i] = keys.scans[i];
    return answer;
}

// The text row of the cell the line editor has open, 0 while none is.
__attribute__((export_name("web_editing_a_cell"))) int web_editing_a_cell()
{
    return editing_a_cell(machine.text) ? machine.text.cursor.row : 0;
}
}
