#include "host/sdl/x11/window_copy.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(DIARY98_WITH_X11)

#include <X11/Xlibint.h>  // XESetWireToEvent and the wire's xEvent

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

struct CopyState {
    Display* display = nullptr;  // SDL's own connection: copies stay in order with its pushes
    Window window = 0;
    // With graphics exposures, the server answers a copy whose source was
    // hidden with GraphicsExpose for what it could not fill (else NoExpose).
    GC gc = nullptr;
    // GraphicsExpose is seen as Xlib converts it from the wire: SDL hands
    // it on only as a system event, and with those on, every X event would
    // come twice (a held key's 25 repeats a second among them).
    WireToEvent xlib_converter = nullptr;
    bool fell_short = false;
};

CopyState copy;

Bool note_graphics_expose(Display* display, XEvent* event, xEvent* wire)
{
    Bool keep = copy.xlib_converter(display, event, wire);
    if (keep && event->xgraphicsexpose.drawable == copy.window) copy.fell_short = true;
    return keep;
}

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
    if (copy.gc)
        copy.xlib_converter = XESetWireToEvent(copy.display, GraphicsExpose, note_graphics_expose);
    return copy.gc != nullptr;
}

void window_copy_close()
{
    if (copy.xlib_converter) XESetWireToEvent(copy.display, GraphicsExpose, copy.xlib_converter);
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

bool window_copy_fell_short()
{
    bool fell_short = copy.fell_short;
    copy.fell_short = false;
    return fell_short;
}

#else

bool window_copy_open(SDL_Window*) { return false; }
void window_copy_close() {}
bool window_copy_available() { return false; }
void window_copy(const SDL_Rect&, int, int) {}
void window_copy_flush() {}
bool window_copy_fell_short() { return false; }

#endif
