// The window shows the machine's composed frame and nothing else, as one
// picture of the largest size that fits (frame_view.h), scaled sharp-bilinear
// (scaler.h), black bars around it. Each refresh brings the frame up to date,
// the compositor redrawing only the cells whose inputs changed (when none
// did, that costs one comparison of the planes); only the cells whose pixels
// then differ from the ones shown are scaled and pushed to the display, all
// of an update's at once, so an untouched screen costs two or three small
// pushes a second (the highlight's blink) and a scroll pushes the cells whose
// dots changed.
//
// The picture is drawn straight into the window's own pixels (SDL's window
// surface, shared memory with the X server), which keep it from one push to
// the next. A changed part that shows what the cell row below or above
// showed before (a scroll's kept rows) is not drawn again but copied there
// inside the X server (window_copy.h): the scale counts in sixteenths, so a
// cell row is a whole number of window lines and looks the same one row on. Where SDL_RENDER_DRIVER
// asks for a renderer, or the window has no surface of 32-bit pixels, a renderer draws it instead:
// the frame as a texture, repeated a whole number of times into a second texture and filtered
// linearly into the window, every frame whole.
#include "host/sdl/window.h"

#include "host/sdl/desktop_identity.h"
#include "host/sdl/library_environment.h"
#include "host/sdl/preedit.h"
#include "host/sdl/scaler.h"
#include "host/sdl/trace.h"
#include "host/sdl/window_parts.h"
#include "host/sdl/x11/key_repeat_time.h"
#include "host/sdl/x11/key_transitions.h"
#include "host/sdl/x11/window_copy.h"
#include "i18n/i18n.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/machine.h"

using namespace window_parts;

WindowState window_parts::state;

namespace {

constexpr char window_title[] =
    "\xe8\x82\xb2\xe5\x85\x90\xe6\x97\xa5\xe8\xa8\x98\xef\xbc\x86"
    "\xe5\x9f\xba\xe7\xa4\x8e\xe4\xbd\x93\xe6\xb8\xa9";  // 育児日記＆基礎体温

// With no display at all SDL settles for its off-screen driver, which shows
// nobody anything (and polls for events). Take it only when asked for by name.
bool on_a_real_display()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    bool invisible = std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    return !invisible || (requested && std::strcmp(requested, driver) == 0);
}

WindowSize startup_size()
{
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        return WindowSize{GRAPHICS_WIDTH, GRAPHICS_HEIGHT};
    return first_window_size(usable.w, usable.h);
}

}  // namespace

bool window_parts::fit_view(int width, int height)
{
    if (width == state.view_width && height == state.view_height) return false;
    state.view_width = width;
    state.view_height = height;
    state.view = fit_frame(width, height);
    scaler_setup(&state.scaler, state.view);
    return true;
}

namespace {

// --- the window's own pixels ------------------------------------------------------

bool holds_frame_pixels(const SDL_Surface* surface)
{
    return surface->format->format == SDL_PIXELFORMAT_RGB888 ||
           surface->format->format == SDL_PIXELFORMAT_ARGB8888;
}

uint32_t* picture_pixels(SDL_Surface* surface)
{
    auto* base = static_cast<uint8_t*>(surface->pixels);
    return reinterpret_cast<uint32_t*>(base + static_cast<size_t>(state.view.y) * surface->pitch +
                                       static_cast<size_t>(state.view.x) * 4);
}

SDL_Rect in_window(const PictureRect& r)
{
    return SDL_Rect{state.view.x + r.x, state.view.y + r.y, r.width, r.height};
}

// The bars around the picture black, the whole picture drawn, all pushed.
void draw_whole_surface(SDL_Surface* surface)
{
    const FrameView& v = state.view;
    const SDL_Rect bars[4] = {{0, 0, surface->w, v.y},
                              {0, v.y + v.height, surface->w, surface->h - v.y - v.height},
                              {0, v.y, v.x, v.height},
                              {v.x + v.width, v.y, surface->w - v.x - v.width, v.height}};
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, 0);
    if (v.sixteenths > 0)
        scale_area(&state.scaler, state.shown, PictureRect{0, 0, v.width, v.height},
                   picture_pixels(surface), surface->pitch / 4);
    SDL_UpdateWindowSurface(state.window);
    trace_drawn_push(0, 0, surface->w, surface->h);
}

// The parts copied from elsewhere in the window, in an order where none
// reads what another has already overwritten: those that show what lay
// below are copied top down, those from above bottom up. An update holds
// one direction only; should it hold both, the parts from above are drawn.
void copy_moved_parts()
{
    int direction = 0;
    for (int i = 0; i < state.change_count; i++) {
        Change& c = state.changes[i];
        if (c.moved_from == 0) continue;
        if (direction == 0) direction = c.moved_from > 0 ? 1 : -1;
        if ((c.moved_from > 0 ? 1 : -1) != direction) c.moved_from = 0;
    }
    for (int k = 0; k < state.change_count; k++) {
        const Change& c = state.changes[direction > 0 ? k : state.change_count - 1 - k];
        if (c.moved_from == 0) continue;
        SDL_Rect to = in_window(picture_rect_of(state.scaler, c.dots));
        SDL_Rect from = to;
        from.y += c.moved_from * state.view.sixteenths / 16;
        window_copy(from, to.x, to.y);
        trace_drawn_copy(from.x, from.y, from.w, from.h, to.x, to.y);
    }
}

// The changed parts into the window's pixels: the moved ones copied, the
// others scaled and pushed together after them.
void draw_changes_on_surface(SDL_Surface* surface)
{
    if (state.view.sixteenths <= 0) return;
    copy_moved_parts();
    window_copy_flush();  // the X server copies while the pushed parts are scaled
    SDL_Rect pushed[max_changes];
    int count = 0;
    uint32_t* picture = picture_pixels(surface);
    for (int i = 0; i < state.change_count; i++) {
        if (state.changes[i].moved_from != 0) continue;
        PictureRect area = picture_rect_of(state.scaler, state.changes[i].dots);
        if (area.width == 0) continue;
        scale_area(&state.scaler, state.shown, area, picture, surface->pitch / 4);
        pushed[count++] = in_window(area);
        trace_drawn_push(pushed[count - 1].x, pushed[count - 1].y, pushed[count - 1].w,
                         pushed[count - 1].h);
    }
    if (count > 0) SDL_UpdateWindowSurfaceRects(state.window, pushed, count);
}

// False when the window has no surface of the frame's pixels.
bool present_on_surface()
{
    SDL_Surface* surface = SDL_GetWindowSurface(state.window);
    if (!surface || !holds_frame_pixels(surface)) return false;
    if (fit_view(surface->w, surface->h)) state.whole_window_stale = true;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    if (state.whole_window_stale)
        draw_whole_surface(surface);
    else
        draw_changes_on_surface(surface);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

// --- composing and presenting -------------------------------------------------------

void present()
{
    if (state.renderer || !present_on_surface()) {
        if (!state.renderer && !open_renderer()) return;
        present_with_renderer();
    }
    state.whole_window_stale = false;
    state.change_count = 0;
    state.present_pending = false;
    trace_frame_presented();
    state.presented_once = true;
}

// Brings the frame up to date and takes the pixels that changed into state.shown.
// A scroll or a cell move redraws a fraction of the screen; only while the
// input method composes (or just after) is the whole frame copied, since its
// text lies over the compositor's frame.
void compose(int64_t now_us)
{
    FrameRect changed = compose_frame_update(state.composed, now_us, state.redrawn);
    const uint32_t* frame = state.composed;
    bool overlay_stale = changed.width != 0 || state.preedit_changed;
    state.preedit_changed = false;
    if ((!state.preedit.empty() || state.preedit_shown) && overlay_stale) {
        std::memcpy(state.overlaid, state.composed, sizeof state.overlaid);
        if (!state.preedit.empty())
            draw_preedit(state.overlaid, state.preedit, machine.text.cursor.column,
                         machine.text.cursor.row);
        state.preedit_shown = !state.preedit.empty();
        changed = FrameRect{0, 0, GRAPHICS_WIDTH, GRAPHICS_HEIGHT};
        std::fill(state.redrawn, state.redrawn + TEXT_CELLS, true);
        frame = state.overlaid;
    }
    int64_t to_blink = next_blink_change_us(now_us);
    state.next_blink_at = to_blink == NO_DEADLINE ? NO_DEADLINE : now_us + to_blink;
    if (!state.presented_once) {
        FrameRect whole{0, 0, GRAPHICS_WIDTH, GRAPHICS_HEIGHT};
        copy_pixels(state.shown, frame, whole);
        add_change(whole, 0);
    } else if (changed.width == 0 || !take_changes(frame, changed)) {
        return;
    }
    state.present_pending = true;
    trace_frame_changed();
}

// The input method puts its candidate state.window by this box: keep it on the
// console cursor, in state.window pixels after scaling.
void follow_cursor_with_input_box()
{
    int width, height;
    SDL_GetWindowSize(state.window, &width, &height);
    const TextCursor& cursor = machine.text.cursor;
    CellRect cell = cell_in_window(fit_frame(width, height), cursor.column, cursor.row);
    SDL_Rect rect{cell.x, cell.y, cell.w, cell.h};
    if (SDL_RectEquals(&rect, &state.input_rect)) return;
    state.input_rect = rect;
    SDL_SetTextInputRect(&state.input_rect);
}

}  // namespace

bool window_open(char* error, size_t error_size)
{
    // A frame that changes a few times a second needs no GPU: the window's
    // own pixels are shared memory with the X server. SDL would otherwise
    // back them with OpenGL, which on a machine without a GPU (Mesa's
    // llvmpipe) keeps a thread per core that wakes on every present: 30
    // wake-ups and 1 % of a core per second for a blinking cursor, 90 MiB more
    // memory. SDL_FRAMEBUFFER_ACCELERATION in the environment still chooses
    // otherwise, and SDL_RENDER_DRIVER draws through that renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Long pre-edit texts arrive whole instead of cut at 32 bytes.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    // The signals that end a session are the host's own (host/common/sudden_end.h),
    // not quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Closing the window is a request the diary answers with its exit menu,
    // not a quit: SDL_QUIT then comes only when the display or the session
    // goes away.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // With no Wayland runtime directory, Wayland cannot be there; trying it
    // would only add the Wayland library's own complaint to our one line.
    if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("XDG_RUNTIME_DIR"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
    prepare_library_environment();
    desktop_identity_set_class();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::snprintf(error, error_size, _("no display: set DISPLAY or run under a desktop (%s)"),
                      SDL_GetError());
        return false;
    }
    trace_startup_step("SDL video initialised");
    if (!on_a_real_display()) {
        SDL_Quit();
        std::snprintf(error, error_size, "%s", _("no display: set DISPLAY or run under a desktop"));
        return false;
    }
    WindowSize size = startup_size();
    state.window = SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    size.width, size.height, SDL_WINDOW_RESIZABLE);
    if (state.window) desktop_identity_set_icon(state.window);
    trace_startup_step("window created");
    bool drawn = state.window != nullptr;
    if (drawn && SDL_getenv("SDL_RENDER_DRIVER"))
        drawn = open_renderer();
    else if (drawn)
        window_copy_open(state.window);
    if (drawn) {
        key_repeat_time_open(state.window);
        key_transitions_open(state.window);
    }
    if (!drawn) {
        std::snprintf(error, error_size, _("cannot open the window: %s"), SDL_GetError());
        window_close();
        return false;
    }
    SDL_StartTextInput();
    return true;
}

void window_close()
{
    key_transitions_close();
    key_repeat_time_close();
    window_copy_close();
    if (state.prescaled) SDL_DestroyTexture(state.prescaled);
    if (state.texture) SDL_DestroyTexture(state.texture);
    if (state.renderer) SDL_DestroyRenderer(state.renderer);
    if (state.window) SDL_DestroyWindow(state.window);
    state.prescaled = nullptr;
    state.prescale = 0;
    state.texture = nullptr;
    state.renderer = nullptr;
    state.window = nullptr;
}

void window_refresh(int64_t now_us)
{
    if (!window_is_shown()) return;  // what changed meanwhile is found when it is back
    compose(now_us);
    if (state.present_pending) present();
    follow_cursor_with_input_box();
}

int64_t window_next_blink_us() { return window_is_shown() ? state.next_blink_at : NO_DEADLINE; }

void window_needs_present()
{
    state.present_pending = true;
    state.whole_window_stale = true;
    state.input_rect = SDL_Rect{-1, -1, 0, 0};
}

void window_toggle_fullscreen()
{
    if (!state.fullscreen) {
        SDL_GetWindowSize(state.window, &state.windowed_width, &state.windowed_height);
        SDL_SetWindowFullscreen(state.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(state.window, 0);
        SDL_SetWindowSize(state.window, state.windowed_width, state.windowed_height);
    }
    state.fullscreen = !state.fullscreen;
    window_needs_present();
}

void window_set_preedit(const std::string& sjis)
{
    if (sjis == state.preedit) return;
    state.preedit = sjis;
    state.preedit_changed = true;
}

bool window_is_shown()
{
    return state.window && (SDL_GetWindowFlags(state.window) & SDL_WINDOW_SHOWN);
}

namespace {

#if defined(SDL_VIDEO_DRIVER_X11) && defined(DIARY98_WITH_X11)
Display* x11_display()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (state.window && SDL_GetWindowWMInfo(state.window, &info) && info.subsystem == SDL_SYSWM_X11)
        return info.info.x11.display;
    return nullptr;
}
#endif

}  // namespace

int window_event_fd()
{
#if defined(SDL_VIDEO_DRIVER_X11) && defined(DIARY98_WITH_X11)
    if (Display* display = x11_display()) return XConnectionNumber(display);
#endif
    return -1;
}

bool window_events_pending()
{
#if defined(SDL_VIDEO_DRIVER_X11) && defined(DIARY98_WITH_X11)
    if (Display* display = x11_display()) return XPending(display) > 0;
#endif
    return false;
}
