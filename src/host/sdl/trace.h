// The window's own timings, on standard error, only when asked for:
//   DIARY98_TRACE_STARTUP=1   the first presented frame's time after the
//                             process started
//   DIARY98_TRACE_STARTUP=steps  that, and each step of the start-up before
//                             it, timed from main
//   DIARY98_TRACE_RESPONSE=1  for each key press taken from SDL, the time to
//                             the present of the first frame that changed
//                             after the program had run with that key
//   DIARY98_TRACE_RESPONSE=drawing  that, and what the present drew: its
//                             copies inside the window and the rectangles it
//                             pushed, in window pixels (for a replay by
//                             tools/key_to_pixels, the X server's own share)
// Without them every call here returns at once.
#pragma once

// Reads which timings are asked for from the environment.
void trace_open();

// A step of the start-up is done (a constant name, such as "fonts loaded").
void trace_startup_step(const char* step);

// A key was pressed.
void trace_key_arrived();
// The program runs again with what arrived: a frame that changes from now on
// answers the key.
void trace_program_resumes();
// A changed frame waits for its present.
void trace_frame_changed();
// What the present being drawn does: a copy of a window rectangle to (to_x,
// to_y), a push of a rectangle of the window's pixels.
void trace_drawn_copy(int x, int y, int width, int height, int to_x, int to_y);
void trace_drawn_push(int x, int y, int width, int height);
// A frame was presented.
void trace_frame_presented();
