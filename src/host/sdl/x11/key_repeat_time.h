// A held key's auto-repeats, as the X server sends them, without a property
// change each: see key_repeat_time.cpp.
#pragma once

#include <SDL.h>

// Hands every repeat on with the time of the press that began it; nothing
// where the window is not on X11.
void key_repeat_time_open(SDL_Window* window);
// Whether the server is repeating a held key: a repeat came, and since then
// neither its release, another key's press nor a move of the focus.
bool key_repeat_under_way();
void key_repeat_time_close();
