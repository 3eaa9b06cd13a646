// The X server repeats a held key about 25 times a second, and SDL takes
// every key press for the user's latest interaction with the window: it sets
// the window's _NET_WM_USER_TIME (which the window manager weighs against
// focus requests) to the press's time. On a held key that is a property
// change per repeat, which wakes the X server, and the property's
// notification back, which wakes the diary: a held key cost the server a
// third more, and the diary one switch more per repeat. A repeat is no new
// interaction, so it is handed on with the time of the press that began it:
// SDL finds the user time unchanged and leaves the property alone.
//
// With detectable auto-repeat, which SDL asks of the server, a repeat is a
// press of a key already down, no release between; where the server cannot
// do that, each repeat comes after a release and is handed on as it came.
// Events are caught as Xlib converts them from the wire, before SDL reads
// them (Xlib's hook for extensions, XESetWireToEvent). The keys down are
// forgotten when the focus moves, as their releases may go elsewhere.
#include "host/sdl/x11/key_repeat_time.h"

#if defined(SDL_VIDEO_DRIVER_X11) && defined(DIARY98_WITH_X11)

#include <SDL_syswm.h>
#include <X11/Xlibint.h>  // XESetWireToEvent and the wire's xEvent

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

constexpr int hooked_types[] = {KeyPress, KeyRelease, FocusIn, FocusOut};

struct RepeatTimeState {
    Display* display = nullptr;
    WireToEvent xlib_converter[LASTEvent] = {};  // what Xlib converted each type with
    bool down[256] = {};                         // by key code
    Time pressed_at[256] = {};
    // The key whose repeats came last, until it is let go, another key goes
    // down or the focus moves; 0: none.
    unsigned repeating = 0;
};

RepeatTimeState repeats;

void note_key_event(XKeyEvent& key)
{
    unsigned code = key.keycode & 0xFF;
    if (key.type == KeyRelease) {
        repeats.down[code] = false;
        if (code == repeats.repeating) repeats.repeating = 0;
    } else if (repeats.down[code]) {
        key.time = repeats.pressed_at[code];
        repeats.repeating = code;
    } else {
        repeats.down[code] = true;
        repeats.pressed_at[code] = key.time;
        repeats.repeating = 0;
    }
}

Bool convert(Display* display, XEvent* event, xEvent* wire)
{
    int type = wire->u.u.type & 0x7F;
    Bool keep = repeats.xlib_converter[type](display, event, wire);
    if (!keep) return keep;
    if (type == KeyPress || type == KeyRelease) {
        note_key_event(event->xkey);
    } else {
        for (bool& down : repeats.down) down = false;
        repeats.repeating = 0;
    }
    return keep;
}

}  // namespace

void key_repeat_time_open(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (repeats.display || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    repeats.display = info.info.x11.display;
    for (int type : hooked_types)
        repeats.xlib_converter[type] = XESetWireToEvent(repeats.display, type, convert);
}

bool key_repeat_under_way() { return repeats.repeating != 0; }

void key_repeat_time_close()
{
    if (!repeats.display) return;
    for (int type : hooked_types)
        XESetWireToEvent(repeats.display, type, repeats.xlib_converter[type]);
    repeats = RepeatTimeState{};
}

#else

void key_repeat_time_open(SDL_Window*) {}
bool key_repeat_under_way() { return false; }
void key_repeat_time_close() {}

#endif
