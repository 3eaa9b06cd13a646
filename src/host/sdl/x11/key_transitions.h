// Hearing of keys and buttons going down or up without hearing a held key's
// auto-repeats: see key_transitions.cpp.
#pragma once
#include <SDL.h>

// Notes the window's display; the watch's own connection opens at the first
// start. Nothing where the window is not on X11.
void key_transitions_open(SDL_Window* window);
void key_transitions_close();
// Starts hearing (once the window's own connection has taken everything
// the server sent it before); the descriptor that becomes readable at the
// next key or button going down or up, or -1 where there is none (no second
// connection, or no XInput 2.1 on it; tried once).
int key_transitions_start();
// Stops hearing; what was heard meanwhile is dropped at the next start.
void key_transitions_stop();
// Takes what was heard: it only woke the host, the window's own connection
// carries the events themselves.
void key_transitions_drain();
