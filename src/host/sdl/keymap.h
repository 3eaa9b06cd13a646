// The PC keyboard as a PC-98 keyboard through SDL, whose scancodes are the
// keys' USB usages: the table is every host's (host/common/pc98_keys.h).
#pragma once

#include <SDL_scancode.h>

#include "host/common/pc98_keys.h"

// The PC-98 scan code of a PC key, or NO_PC98_KEY for a key it lacks.
int pc98_scan_of(SDL_Scancode key);
