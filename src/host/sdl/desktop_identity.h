// How the window makes itself known to the desktop: its class, which names
// the desktop entry (StartupWMClass, and the Wayland application id), and
// its icon, the same picture as the menu's.
#pragma once

#include <SDL.h>

// Before SDL's video starts: SDL takes the class when it makes the window.
void desktop_identity_set_class();
// Hands the window its icon.
void desktop_identity_set_icon(SDL_Window* window);
