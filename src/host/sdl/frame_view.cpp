/*
 * Places and sizes the picture in integer arithmetic. fit_frame and first_window_size each settle
 * on one count of sixteenths, trying whole multiples first, and derive both width and height from
 * it, so the proportions stay exact. cell_in_window scales text cells by the count that fit_frame
 * stored in the view.
 */
#include "host/sdl/frame_view.h"

#include <algorithm>

#include "machine/machine.h"

namespace {

// 16 frame dots across are 16:10 with 10 lines down: a picture of k sixteenths
// is 40k x 25k window pixels.
constexpr int sixteenth_width = GRAPHICS_WIDTH / 16;
constexpr int sixteenth_height = GRAPHICS_HEIGHT / 16;
static_assert(sixteenth_width * 16 == GRAPHICS_WIDTH && sixteenth_height * 16 == GRAPHICS_HEIGHT);

int largest_whole(int width, int height)
{
    return std::min(width / GRAPHICS_WIDTH, height / GRAPHICS_HEIGHT);
}

int largest_sixteenths(int width, int height)
{
    return std::max(0, std::min(width / sixteenth_width, height / sixteenth_height));
}

// The border a picture of that length leaves is under a tenth of the window's.
bool border_small(int window_length, int picture_length)
{
    // Multiplied out to avoid a rounding division: 640 in 700 passes (600 < 700), 640 in 720 fails
    // (800 >= 720).
    return (window_length - picture_length) * 10 < window_length;
}

}  // namespace

FrameView fit_frame(int window_width, int window_height)
{
    int whole = largest_whole(window_width, window_height);
    // A 1000 x 700 window fits 1x but leaves 360 columns over, so it gets min(25, 28) = 25
    // sixteenths: 1000 x 625.
    int sixteenths = whole >= 1 && border_small(window_width, GRAPHICS_WIDTH * whole) &&
                             border_small(window_height, GRAPHICS_HEIGHT * whole)
                         ? 16 * whole
                         : largest_sixteenths(window_width, window_height);
    FrameView view;
    view.sixteenths = sixteenths;
    view.width = sixteenth_width * sixteenths;
    view.height = sixteenth_height * sixteenths;
    view.x = (window_width - view.width) / 2;
    view.y = (window_height - view.height) / 2;
    return view;
}

WindowSize first_window_size(int screen_width, int screen_height)
{
    int room_width = screen_width * 8 / 10, room_height = screen_height * 8 / 10;
    int whole = largest_whole(room_width, room_height);
    int sixteenths = whole >= 1 ? 16 * whole : largest_sixteenths(room_width, room_height);
    // Keeps the window from getting a zero size on a tiny screen.
    sixteenths = std::max(sixteenths, 1);
    return WindowSize{sixteenth_width * sixteenths, sixteenth_height * sixteenths};
}

CellRect cell_in_window(const FrameView& view, int column, int row)
{
    auto at = [&](int dots) { return dots * view.sixteenths / 16; };
    int left = (column - 1) * CELL_WIDTH, top = (row - 1) * CELL_HEIGHT;
    // Subtracting rounded edges, not rounding the size itself, makes neighbouring cells meet
    // without gaps or overlaps.
    return CellRect{view.x + at(left), view.y + at(top), at(left + CELL_WIDTH) - at(left),
                    at(top + CELL_HEIGHT) - at(top)};
}
