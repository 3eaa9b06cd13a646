#include "host/sdl/desktop_identity.h"

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The icon at the size handed to the window manager, compiled in as a PNG
// (data/CMakeLists.txt draws it from data/diary98.svg).
extern const unsigned char window_icon_png[];
extern const std::size_t window_icon_png_size;

namespace {
// The desktop entry's StartupWMClass and file name (diary98.desktop).
constexpr char window_class[] = "diary98";
}  // namespace

void desktop_identity_set_class()
{
    // Left to itself SDL names the class after the executable, which a
    // launcher, a link or a test harness may have renamed; an inherited
    // setting from another SDL program must not take it either.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", window_class, 1);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", window_class, 1);
}

void desktop_identity_set_icon(SDL_Window* window)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, window_icon_png, window_icon_png_size)) return;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height), 32,
        static_cast<int>(PNG_IMAGE_ROW_STRIDE(image)), SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}
