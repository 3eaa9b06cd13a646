// Moving what the window already shows, inside the display server: a
// scroll's kept rows are then neither scaled nor pushed again, the server
// copies them where they now belong. Only on X11, whose CopyArea does it;
// elsewhere every change is drawn.
#pragma once

#include <SDL.h>

// Sets copying up for the window; false where the platform cannot copy.
bool window_copy_open(SDL_Window* window);
void window_copy_close();
bool window_copy_available();
// Copies the window's pixels in from to (to_x, to_y), in window pixels; the
// request goes out with the next push or window_copy_flush.
void window_copy(const SDL_Rect& from, int to_x, int to_y);
void window_copy_flush();
// True when the display said, since the last call, that a copy found part
// of its source hidden (covered or off the screen), so that what it left
// must be drawn again.
bool window_copy_fell_short();
