// The desktop window: the machine's 640 x 400 frame at a whole-number scale,
// letterboxed, with a fullscreen toggle and the input method's pre-edit text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/sdl/frame_view.h"

// Opens the window; on failure writes a one-line reason and returns false.
bool window_open(char* error, size_t error_size);
void window_close();

// Composes and presents when the screen changed, the blink phase turned or
// the window needs it; keeps the input method's box on the console cursor.
void window_refresh(int64_t now_us);
// When the blink phase turns next (absolute), or NO_DEADLINE.
int64_t window_next_blink_us();
// The window was uncovered or resized: present again (recompose only if needed).
void window_needs_present();
void window_toggle_fullscreen();
// The input method's pre-edit text (Shift JIS), shown at the cursor.
void window_set_preedit(const std::string& sjis);

// False while the window is unmapped (minimised): nothing is drawn then.
bool window_is_shown();
// The display connection's file descriptor where the platform has one, else -1.
int window_event_fd();
// Whether the display has sent events not yet taken (its requests flushed
// first), so that a sleep on window_event_fd would not see them.
bool window_events_pending();
