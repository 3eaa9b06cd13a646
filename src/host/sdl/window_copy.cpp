#include "host/sdl/window_copy.h"

#if defined(SDL_VIDEO_DRIVER_X11) && defined(DIARY98_WITH_X11)

namespace {

struct CopyState {
    Display* display = nullptr;  // SDL's own connection: copies stay in order with its pushes
    Window window = 0;
    // With graphics exposures, the server answers a copy whose source was
    // hidden with GraphicsExpose for what it could not fill (else NoExpose).
    GC gc = nullptr;
};

CopyState copy;

}  // namespace

bool window_copy_open(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    copy.display = info.info.x11.display;
    copy.window = info.info.x11.window;
    XGCValues values{};
    values.graphics_exposures = True;
    copy.gc = XCreateGC(copy.display, copy.window, GCGraphicsExposures, &values);
    // GraphicsExpose reaches the program only as a system event.
    if (copy.gc) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return copy.gc != nullptr;
}

void window_copy_close()
{
    if (copy.gc) XFreeGC(copy.display, copy.gc);
    copy = CopyState{};
}

bool window_copy_available() { return copy.gc != nullptr; }

void window_copy(const SDL_Rect& from, int to_x, int to_y)
{
    XCopyArea(copy.display, copy.window, copy.window, copy.gc, from.x, from.y,
              static_cast<unsigned>(from.w), static_cast<unsigned>(from.h), to_x, to_y);
}

void window_copy_flush()
{
    if (copy.display) XFlush(copy.display);
}

bool window_copy_fell_short(const SDL_SysWMmsg& message)
{
    return message.subsystem == SDL_SYSWM_X11 && message.msg.x11.event.type == GraphicsExpose;
}

#else

bool window_copy_open(SDL_Window*) { return false; }
void window_copy_close() {}
bool window_copy_available() { return false; }
void window_copy(const SDL_Rect&, int, int) {}
void window_copy_flush() {}
bool window_copy_fell_short(const SDL_SysWMmsg&) { return false; }

#endif
