// Hearing of keys and buttons going down or up without hearing a held key's
// auto-repeats: see key_transitions.cpp.
#pragma once
#include <SDL.h>

// Sets the watch up for the window's display; nothing where the window is
// not on X11 or the server has no XInput 2.1.
void key_transitions_open(SDL_Window* window);
void key_transitions_close();
// Starts hearing (once the window's own connection has taken everything
// the server sent it before); the descriptor that becomes readable at the
// next key or button going down or up, or -1 where there is none.
int key_transitions_start();
// Stops hearing; what was heard meanwhile is dropped at the next start.
void key_transitions_stop();
// Takes what was heard: it only woke the host, the window's own connection
// carries the events themselves.
void key_transitions_drain();
