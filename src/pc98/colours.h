// The eight digital colours, numbered as the text attribute's G R B bits
// (bits 7..5) and as the graphics plane's first eight colours.
#pragma once

#include <cstdint>

enum Colour : uint8_t {
    BLACK = 0,
    BLUE = 1,
    RED = 2,
    MAGENTA = 3,
    GREEN = 4,
    CYAN = 5,
    YELLOW = 6,
    WHITE = 7,
};

// A graphics colour byte that stands for the foreground colour set at
// start-up (GCOLOR1's, 15).
constexpr uint8_t FOREGROUND = 0xFF;
