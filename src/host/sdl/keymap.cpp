/*
 * Passes SDL scancodes unconverted to the shared lookup, as the assertion permits.
 */
#include "host/sdl/keymap.h"

static_assert(SDL_SCANCODE_PAGEDOWN == 0x4E && SDL_SCANCODE_INTERNATIONAL1 == 0x87,
              "SDL's scancodes are USB usages");

int pc98_scan_of(SDL_Scancode key) { return pc98_scan_of_usb_usage(key); }
