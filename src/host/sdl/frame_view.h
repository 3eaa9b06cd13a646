// Where the 640 x 400 frame sits in a window of any size: the largest
// whole-number scale that fits, centred, black bars around it.
#pragma once

struct FrameView {
    int x, y;   // window pixel of the frame's top-left corner
    int scale;  // window pixels per frame pixel, at least 1
};
FrameView fit_frame(int window_width, int window_height);

struct CellRect {
    int x, y, w, h;
};
// Window pixels of text cell (column, row), 1-based.
CellRect cell_in_window(const FrameView& view, int column, int row);
