/*
 * Repacks 32-bit pixels into tight three-byte RGB in memory, then has libpng's simplified API
 * write the whole image in one call.
 */
#include "host/script/png.h"

#include <png.h>

#include <vector>

bool write_png_rgb(const char* path, const uint32_t* pixels, int width, int height)
{
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; i++) {
        rgb.push_back(static_cast<uint8_t>(pixels[i] >> 16));
        rgb.push_back(static_cast<uint8_t>(pixels[i] >> 8));
        rgb.push_back(static_cast<uint8_t>(pixels[i]));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // Row stride 0 means rows packed without padding, as the loop above leaves them.
    return png_image_write_to_file(&image, path, 0, rgb.data(), 0, nullptr) != 0;
}
