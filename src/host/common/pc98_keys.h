// The PC keyboard as a PC-98 keyboard, for every host: one table from a key's
// place on the board (whatever the layout) to its PC-98 scan code. A key's
// place is named as USB names it (HID usage page 7), which SDL's scancodes
// are, and as the browser's KeyboardEvent.code names it.
#pragma once

#include <cstdint>

constexpr int NO_PC98_KEY = -1;

// The PC-98 scan code of the key at USB usage, or NO_PC98_KEY for a key it lacks.
int pc98_scan_of_usb_usage(int usage);
// The same for a KeyboardEvent.code ("KeyA", "PageDown").
int pc98_scan_of_key_code(const char* code);
