// While a key is held the X server sends its auto-repeats, 25 a second, to
// the window's connection, and a sleep on that connection wakes for each
// of them, although the line editor's passes count the held key themselves
// and read no repeat. A second connection hears of keys and buttons going
// down or up only: XInput 2's raw events, which the server makes from the
// devices' own events and not from its auto-repeat. The host sleeps on it
// while a key repeats and the program reads no repeat, and reads the
// window's connection at each wake-up, so the program sees the same events
// in the same order, the repeats among them a little later.
//
// Raw events come from every keyboard, whichever window has the focus;
// they are heard only while the diary's window has it and one of its keys
// repeats, and are never looked into.
#include "host/sdl/x11/key_transitions.h"

#if defined(SDL_VIDEO_DRIVER_X11) && defined(DIARY98_WITH_X11)

#include <SDL_syswm.h>
#include <X11/extensions/XInput2.h>

namespace {

struct TransitionState {
    Display* window_display = nullptr;  // SDL's connection, which carries the events
    // The watch's own, opened at the first start: most runs never hold a
    // key in the editor, and a start-up need not wait for a second connection.
    Display* display = nullptr;
    bool unavailable = false;  // no connection or no XInput 2.1: tried once
    bool hearing = false;
};

TransitionState watch;

bool has_raw_events(Display* display)
{
    int opcode, event, error;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return false;
    // Before 2.1 raw events went to a client only while it grabbed the device.
    int major = 2, minor = 1;
    return XIQueryVersion(display, &major, &minor) == Success &&
           (major > 2 || (major == 2 && minor >= 1));
}

void select_raw_events(bool on)
{
    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    if (on) {
        XISetMask(mask, XI_RawKeyPress);
        XISetMask(mask, XI_RawKeyRelease);
        XISetMask(mask, XI_RawButtonPress);
        XISetMask(mask, XI_RawButtonRelease);
    }
    XIEventMask events{XIAllMasterDevices, static_cast<int>(sizeof mask), mask};
    XISelectEvents(watch.display, DefaultRootWindow(watch.display), &events, 1);
}

bool connect()
{
    if (watch.display) return true;
    if (watch.unavailable || !watch.window_display) return false;
    watch.display = XOpenDisplay(DisplayString(watch.window_display));
    if (watch.display && !has_raw_events(watch.display)) {
        XCloseDisplay(watch.display);
        watch.display = nullptr;
    }
    watch.unavailable = watch.display == nullptr;
    return !watch.unavailable;
}

}  // namespace

void key_transitions_open(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        watch.window_display = info.info.x11.display;
}

void key_transitions_close()
{
    if (watch.display) XCloseDisplay(watch.display);
    watch = TransitionState{};
}

int key_transitions_start()
{
    if (!connect()) return -1;
    if (!watch.hearing) {
        select_raw_events(true);
        XSync(watch.display, True);  // heard from here on; what came before is dropped
        // Whatever the server sent the window's connection before it began
        // to make raw events for the watch is read now, not slept past.
        XSync(watch.window_display, False);
        watch.hearing = true;
    }
    return XConnectionNumber(watch.display);
}

void key_transitions_stop()
{
    if (!watch.hearing) return;
    select_raw_events(false);
    XFlush(watch.display);
    watch.hearing = false;
}

void key_transitions_drain()
{
    if (!watch.display) return;
    while (XPending(watch.display) > 0) {
        XEvent event;
        XNextEvent(watch.display, &event);
    }
}

#else

void key_transitions_open(SDL_Window*) {}
void key_transitions_close() {}
int key_transitions_start() { return -1; }
void key_transitions_stop() {}
void key_transitions_drain() {}

#endif
