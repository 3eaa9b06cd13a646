#include "host/sdl/frame_view.h"

#include <algorithm>

#include "machine/machine.h"

FrameView fit_frame(int window_width, int window_height)
{
    int scale = std::min(window_width / GRAPHICS_WIDTH, window_height / GRAPHICS_HEIGHT);
    if (scale < 1) scale = 1;
    return FrameView{(window_width - GRAPHICS_WIDTH * scale) / 2,
                     (window_height - GRAPHICS_HEIGHT * scale) / 2, scale};
}

CellRect cell_in_window(const FrameView& view, int column, int row)
{
    int cell_width = CELL_WIDTH * view.scale, cell_height = CELL_HEIGHT * view.scale;
    return CellRect{view.x + (column - 1) * cell_width, view.y + (row - 1) * cell_height,
                    cell_width, cell_height};
}
