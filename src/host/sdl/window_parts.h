// What the window's files share beside window.h: its state, kept from one
// call to the next, and the calls between them. window.cpp opens, composes
// and presents; window_changes.cpp tracks what changed in the picture since
// it was last presented; window_renderer.cpp presents through a renderer's
// textures where the window's own pixels cannot be drawn into.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "host/sdl/frame_view.h"
#include "host/sdl/scaler.h"
#include "machine/machine.h"

namespace window_parts {

constexpr int frame_pixels = GRAPHICS_WIDTH * GRAPHICS_HEIGHT;

// Changed parts kept for one push: a scroll changes a few runs of cells in
// each of fifteen cell rows.
constexpr int max_changes = 256;
// Unchanged cells between two changed ones on a cell row that are pushed
// with them rather than start a part of their own.
constexpr int joined_cells = 2;
// Dots a copy may take in beyond the parts it joins (see join_moved_runs):
// the X server copies about so many in the time one more copy costs it.
constexpr int joined_copy_extra_dots = 1024;

// A part of shown that changed since the last present, a run of cells on
// one cell row cut to the lines that differ.
struct Change {
    FrameRect dots;
    // Lines down (+) or up (-) from dots where the window shows what dots
    // now hold, so that the part is copied from there; 0: drawn anew.
    int moved_from = 0;
};

// Everything the window keeps from one call to the next.
struct WindowState {
    SDL_Window* window = nullptr;
    // Only when a renderer draws the picture (see the top of this file).
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;  // the frame at 640 x 400
    SDL_Texture* prescaled =
        nullptr;  // the frame repeated prescale times, filtered into the window
    int prescale = 0;

    uint32_t composed[frame_pixels];  // the compositor's own frame, brought up to date in place
    uint32_t overlaid[frame_pixels];  // that frame with the input method's pre-edit text over it
    uint32_t shown[frame_pixels];     // what the window shows, or will at the next present
    bool presented_once = false;      // until then the whole frame is taken as changed
    bool present_pending = false;     // shown holds what the window does not show yet
    bool whole_window_stale = true;   // first frame, uncovered, resized: draw it all
    FrameRect texture_stale{};        // what shown holds that the texture does not yet
    bool redrawn[TEXT_CELLS];         // the cells of the frame the compositor last redrew
    Change changes[max_changes];      // what changed in shown since the last present
    int change_count = 0;
    int64_t next_blink_at = NO_DEADLINE;  // when the blink phase turns next (host clock)

    FrameView view;                         // where the picture sits in the window's pixels
    int view_width = -1, view_height = -1;  // the window size view was fitted to
    Scaler scaler;                          // set up for view

    std::string preedit;                // the input method's pre-edit text (Shift JIS)
    bool preedit_changed = false;       // it differs from the one last drawn
    bool preedit_shown = false;         // the last frame presented has it over the screen
    SDL_Rect input_rect{-1, -1, 0, 0};  // the input method's box as last handed to SDL

    bool fullscreen = false;
    int windowed_width = 0, windowed_height = 0;  // the window's size to return to from fullscreen
};

extern WindowState state;

// window.cpp: fits the picture to a window of width x height; true when
// that moved it.
bool fit_view(int width, int height);

// window_changes.cpp
FrameRect union_of(const FrameRect& a, const FrameRect& b);
void copy_pixels(uint32_t* to, const uint32_t* from, const FrameRect& r);
void add_change(const FrameRect& r, int moved_from);
bool take_changes(const uint32_t* frame, const FrameRect& r);

// window_renderer.cpp
bool open_renderer();
void present_with_renderer();

}  // namespace window_parts
