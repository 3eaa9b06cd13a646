// Where the 640 x 400 frame sits in a window of any size, and how large it is.
//
// The picture keeps the frame's 16:10 and square dots. Its scale counts in
// sixteenths (window pixels per 16 dots): a cell's 16 raster lines then always
// cover a whole number of window lines, so every cell row of the picture has
// the same look wherever it is. The largest whole multiple that fits is taken
// while the black border it leaves is under a tenth of the window on each
// axis; otherwise the largest number of sixteenths that fits, drawn smoothly
// (see scaler.h). A window smaller than the frame shows it scaled down, and
// one too small for even 1/16 shows nothing.
#pragma once

struct FrameView {
    int x = 0, y = 0;           // window pixel of the picture's top-left corner
    int width = 0, height = 0;  // the picture in window pixels; 0 x 0 when there is no room
    int sixteenths = 0;         // window pixels per 16 frame dots
    bool whole() const { return sixteenths % 16 == 0; }
};
FrameView fit_frame(int window_width, int window_height);

struct WindowSize {
    int width, height;
};
// The first window on a screen (its usable area) of that size: the largest
// whole multiple of the frame within 80 % of it, or the largest picture of
// sixteenths there on a screen too small for 1x.
WindowSize first_window_size(int screen_width, int screen_height);

struct CellRect {
    int x, y, w, h;
};
// Window pixels of text cell (column, row), 1-based.
CellRect cell_in_window(const FrameView& view, int column, int row);
