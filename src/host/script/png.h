// Frames written as PNG files, for people to look at (libpng does the format).
#pragma once

#include <cstdint>

// pixels: width x height of 0x00RRGGBB, row by row. False when the file
// could not be written.
bool write_png_rgb(const char* path, const uint32_t* pixels, int width, int height);
