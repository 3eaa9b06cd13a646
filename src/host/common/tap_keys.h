// A tap on the diary's screen, turned into the keys a person would press.
//
// A touch screen has no arrow keys, so a host that takes taps asks here which
// PC-98 keys reach the tapped cell, and sends them as it sends a keyboard's.
// The decision reads only the machine's text screen, as a person reads it:
//
//     rows 5..19     the 15 days in view, one text row each
//     the highlight  the one cell in reverse blinking text: where the arrows start
//     the cells      temperature, SEX and diary, each the box the frame draws for
//                    its column (separators included: a thumb lands wide)
//
// The program moves and scrolls by its own rules on those keys; the host never
// sets the cursor itself. A day in view is reached by up and down within the
// window, then left and right within the day, so no key ever wraps to a
// neighbouring day or scrolls the window.
#pragma once

#include <array>
#include <cstdint>

#include "machine/machine.h"

// The PC-98 scan codes of the keys, in the order they are to be pressed. A
// host sends each as a press and release and the next only once the program
// waits again: the diary's key read discards keys typed ahead.
struct TapKeys {
    std::array<uint8_t, 16> scans{};
    int count = 0;
};

// The keys for a tap at (x, y) on the 640 x 400 frame: arrows to the tapped
// cell, RETURN when it is the highlighted one, none for a tap outside the
// day cells or while no cell of the table is the screen's only highlight
// (the editor open, the exit menu asking, a question before a month step).
TapKeys keys_for_tap(const TextScreen& screen, int x, int y);

// The line editor has a cell open: the text cursor is shown on a day row, as
// only the editor shows it. A touch screen's own keyboard is wanted then.
bool editing_a_cell(const TextScreen& screen);
