// A minimal PNG writer (stored deflate blocks), for frames people look at.
#pragma once

#include <cstdint>

// pixels: width x height of 0x00RRGGBB, row by row.
bool write_png_rgb(const char* path, const uint32_t* pixels, int width, int height);
