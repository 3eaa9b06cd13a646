// The PC keyboard as a PC-98 keyboard: one table from SDL's scancodes (the
// key's place on the board, whatever the layout) to PC-98 scan codes.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>

constexpr int NO_PC98_KEY = -1;

// The PC-98 scan code of a PC key, or NO_PC98_KEY for a key it lacks.
int pc98_scan_of(SDL_Scancode key);
