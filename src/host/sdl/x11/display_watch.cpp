/*
 * Has Xlib call the sudden end when its connection fails; without DIARY98_WITH_X11 it does
 * nothing.
 */
#include "host/sdl/x11/display_watch.h"

#include "host/common/sudden_end.h"

#ifdef DIARY98_WITH_X11
#include <X11/Xlib.h>

namespace {
int on_display_lost(Display*) { sudden_end_display_lost(); }
}  // namespace
#endif

void display_watch_start()
{
#ifdef DIARY98_WITH_X11
    XSetIOErrorHandler(on_display_lost);
#endif
}
