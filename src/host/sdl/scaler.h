// The frame scaled into the window's picture, sharp-bilinear: each dot is
// first repeated a whole number of times (the smallest multiple at least as
// large as the picture), and that prescaled image is then filtered linearly
// down to the picture's size. Inside a dot the picture keeps the dot's
// colour; only the one window pixel where two dots meet is a blend of both,
// so the dots stay square and sharp at any size. At a whole multiple this is
// plain nearest-neighbour; below 1x it blends neighbouring dots.
//
// Every picture pixel is a function of the frame alone (its two nearest dots
// across and down), so any part of the picture can be redrawn on its own and
// matches the whole picture drawn at once.
#pragma once

#include <cstdint>
#include <vector>

#include "host/sdl/frame_view.h"
#include "machine/machine.h"

// A rectangle of the picture, in window pixels from the picture's corner.
struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Which dots one picture column (or row) is made of: dot, blended with
// dot + 1 by weight / 256 (0: dot alone).
struct Tap {
    uint16_t dot;
    uint8_t weight;
};

struct Scaler {
    int sixteenths = 0;
    std::vector<Tap> across, down;    // per picture column, per picture row
    std::vector<int> blended_across;  // the columns whose tap blends two dots, in order
    std::vector<uint32_t> rows[2];    // frame rows scaled across, by row parity
    int row_in[2] = {-1, -1};         // the frame row each of rows holds
};

// Sets the scaler up for a view's picture.
void scaler_setup(Scaler* scaler, const FrameView& view);
// The picture pixels that frame rectangle r shows in (its dots and their
// blends with the neighbours).
PictureRect picture_rect_of(const Scaler& scaler, const FrameRect& r);
// Draws area of the picture from the frame into picture, which points at the
// picture's top-left pixel, pitch_pixels pixels from one row to the next.
void scale_area(Scaler* scaler, const uint32_t* frame, const PictureRect& area, uint32_t* picture,
                int pitch_pixels);
