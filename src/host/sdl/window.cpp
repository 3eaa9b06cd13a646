// The window shows the machine's composed frame and nothing else: one
// streaming texture of 640 x 400, copied at a whole-number scale into the
// middle of the window, black bars around it. Each refresh brings the frame
// up to date, the compositor redrawing only the cells whose inputs changed
// (when none did, that costs one comparison of the planes); it is presented
// only when those pixels differ from the ones shown, so an untouched screen
// costs two or three presents a second (the highlight's blink). With SDL's
// software renderer the window's own pixels keep the last frame, and a
// changed part of it is scaled straight into them and pushed alone to the
// display.
#include "host/sdl/window.h"

#include "host/sdl/composition.h"
#include "host/sdl/trace.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "machine/machine.h"

namespace {

constexpr char window_title[] =
    "\xe8\x82\xb2\xe5\x85\x90\xe6\x97\xa5\xe8\xa8\x98\xef\xbc\x86"
    "\xe5\x9f\xba\xe7\xa4\x8e\xe4\xbd\x93\xe6\xb8\xa9";  // 育児日記＆基礎体温
constexpr int default_scale = 2;
// Room a window manager takes for the title bar and the panels.
constexpr int desktop_margin = 64;

constexpr int frame_pixels = GRAPHICS_WIDTH * GRAPHICS_HEIGHT;

// A changed strip is at most a cell's height, so one a row of cells at most.
constexpr int max_strips = GRAPHICS_HEIGHT / CELL_HEIGHT;

// Everything the window keeps from one call to the next.
struct WindowState {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;  // the frame at 640 x 400, scaled by the renderer

    uint32_t composed[frame_pixels];  // the compositor's own frame, brought up to date in place
    uint32_t overlaid[frame_pixels];  // that frame with the input method's composition over it
    uint32_t shown[frame_pixels];     // what the window shows, or will at the next present
    bool presented_once = false;      // until then the whole frame is taken as changed
    bool present_pending = false;     // shown holds what the window does not show yet
    // SDL's software renderer draws straight into the window's own surface,
    // which keeps what it holds from one present to the next: there a present
    // need only scale what changed. Other renderers start each frame undefined.
    bool renderer_keeps_frame = false;
    bool whole_window_stale = true;  // first frame, uncovered, resized: draw it all
    FrameRect texture_stale{};       // what shown holds that the texture does not yet
    // What changed in shown since the last present, each strip cut to the
    // dots that differ.
    FrameRect strips[max_strips];
    int strip_count = 0;
    int64_t next_blink_at = NO_DEADLINE;  // when the blink phase turns next (host clock)

    std::string composition;            // the input method's text being composed (Shift JIS)
    bool composition_changed = false;   // composition differs from what was last composed
    bool composition_shown = false;     // the last frame composed has it over the screen
    SDL_Rect input_rect{-1, -1, 0, 0};  // the input method's box as last handed to SDL

    bool fullscreen = false;
    int windowed_width = 0, windowed_height = 0;  // the window's size to return to from fullscreen
};

WindowState state;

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

int startup_scale()
{
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    int scale = default_scale;
    while (scale > 1 && (GRAPHICS_WIDTH * scale > usable.w ||
                         GRAPHICS_HEIGHT * scale + desktop_margin > usable.h))
        scale--;
    return scale;
}

FrameRect union_of(const FrameRect& a, const FrameRect& b)
{
    if (a.width == 0) return b;
    if (b.width == 0) return a;
    int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return FrameRect{x, y, std::max(a.x + a.width, b.x + b.width) - x,
                     std::max(a.y + a.height, b.y + b.height) - y};
}

void bring_texture_up_to_date()
{
    if (state.texture_stale.width == 0) return;
    const FrameRect& r = state.texture_stale;
    SDL_Rect area{r.x, r.y, r.width, r.height};
    size_t first = static_cast<size_t>(r.y) * GRAPHICS_WIDTH + r.x;
    SDL_UpdateTexture(state.texture, &area, state.shown + first,
                      GRAPHICS_WIDTH * sizeof state.shown[0]);
    state.texture_stale = FrameRect{};
}

SDL_Rect in_window(const FrameView& view, const FrameRect& r)
{
    return SDL_Rect{view.x + r.x * view.scale, view.y + r.y * view.scale, r.width * view.scale,
                    r.height * view.scale};
}

// Nearest-neighbour at the view's whole-number scale: each dot repeated
// across, each scaled row repeated down.
void scale_into(SDL_Surface* surface, const FrameView& view, const FrameRect& r)
{
    const int scale = view.scale;
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    for (int y = r.y; y < r.y + r.height; y++) {
        const uint32_t* from = state.shown + static_cast<size_t>(y) * GRAPHICS_WIDTH + r.x;
        uint8_t* line = pixels + static_cast<size_t>(view.y + y * scale) * surface->pitch +
                        (view.x + r.x * scale) * sizeof(uint32_t);
        auto* to = reinterpret_cast<uint32_t*>(line);
        if (scale == 2)
            for (int i = 0; i < r.width; i++) to[2 * i] = to[2 * i + 1] = from[i];
        else
            for (int i = 0; i < r.width; i++)
                for (int k = 0; k < scale; k++) to[i * scale + k] = from[i];
        for (int k = 1; k < scale; k++)
            std::memcpy(line + k * surface->pitch, to, r.width * scale * sizeof(uint32_t));
    }
}

// The changed state.strips scaled straight into the state.window's pixels, which the
// software state.renderer draws into as well. False when those pixels are not of
// the frame's format or the frame does not fit them: SDL's scaler then.
bool scale_strips_into_window(const FrameView& view, SDL_Rect* targets)
{
    SDL_Surface* surface = SDL_GetWindowSurface(state.window);
    if (!surface || surface->format->format != SDL_PIXELFORMAT_RGB888 || view.x < 0 || view.y < 0 ||
        view.x + GRAPHICS_WIDTH * view.scale > surface->w ||
        view.y + GRAPHICS_HEIGHT * view.scale > surface->h)
        return false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    for (int i = 0; i < state.strip_count; i++) {
        scale_into(surface, view, state.strips[i]);
        targets[i] = in_window(view, state.strips[i]);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

// The parts of rects inside a window of width x height, kept in rects; how
// many there are. A window may be smaller than the frame (its minimum size
// is only a hint, which tiling window managers ignore), and the display
// refuses a rectangle that reaches outside it.
int clip_to_window(SDL_Rect* rects, int count, int width, int height)
{
    const SDL_Rect whole{0, 0, width, height};
    int kept = 0;
    for (int i = 0; i < count; i++) {
        SDL_Rect inside;
        if (SDL_IntersectRect(&rects[i], &whole, &inside)) rects[kept++] = inside;
    }
    return kept;
}

// Scaling the whole frame into the state.window costs more than a key's whole
// answer may (a millisecond and more at twice the size); a cell move or a
// scroll changes state.strips of it.
void present()
{
    int width, height;
    SDL_GetRendererOutputSize(state.renderer, &width, &height);
    FrameView view = fit_frame(width, height);
    if (state.whole_window_stale || !state.renderer_keeps_frame) {
        bring_texture_up_to_date();
        SDL_Rect target{view.x, view.y, GRAPHICS_WIDTH * view.scale, GRAPHICS_HEIGHT * view.scale};
        SDL_SetRenderDrawColor(state.renderer, 0, 0, 0, 255);
        SDL_RenderClear(state.renderer);
        SDL_RenderCopy(state.renderer, state.texture, nullptr, &target);
        SDL_RenderPresent(state.renderer);
    } else if (state.strip_count > 0) {
        SDL_Rect targets[max_strips];
        if (!scale_strips_into_window(view, targets)) {
            bring_texture_up_to_date();
            for (int i = 0; i < state.strip_count; i++) {
                const FrameRect& r = state.strips[i];
                SDL_Rect source{r.x, r.y, r.width, r.height};
                targets[i] = in_window(view, r);
                SDL_RenderCopy(state.renderer, state.texture, &source, &targets[i]);
            }
            SDL_RenderFlush(state.renderer);
        }
        // That renderer's present would push the whole window surface to the
        // display; hand it only the strips drawn.
        int inside = clip_to_window(targets, state.strip_count, width, height);
        if (inside > 0) SDL_UpdateWindowSurfaceRects(state.window, targets, inside);
    }
    state.whole_window_stale = false;
    state.strip_count = 0;
    state.present_pending = false;
    trace_frame_presented();
    state.presented_once = true;
}

// The first and last columns of row y within [x1, x2) where a and b differ;
// false when they differ nowhere there.
bool changed_span(const uint32_t* a, const uint32_t* b, int y, int x1, int x2, int* first,
                  int* last)
{
    size_t at = static_cast<size_t>(y) * GRAPHICS_WIDTH;
    int left = x1;
    while (left < x2 && a[at + left] == b[at + left]) left++;
    if (left == x2) return false;
    int right = x2 - 1;
    while (a[at + right] == b[at + right]) right--;
    *first = left;
    *last = right;
    return true;
}

void copy_pixels(uint32_t* to, const uint32_t* from, const FrameRect& r)
{
    for (int y = r.y; y < r.y + r.height; y++) {
        size_t at = static_cast<size_t>(y) * GRAPHICS_WIDTH + r.x;
        std::memcpy(to + at, from + at, r.width * sizeof to[0]);
    }
}

void add_strip(const FrameRect& r)
{
    if (state.strip_count < max_strips)
        state.strips[state.strip_count++] = r;
    else
        state.strips[max_strips - 1] = union_of(state.strips[max_strips - 1], r);
    state.texture_stale = union_of(state.texture_stale, r);
}

// Takes the frame's pixels within r that differ from the state.shown ones into
// state.shown, a cell's height of rows at a time, each strip cut to the rows and
// columns that differ: a scroll redraws fifteen rows of cells, but what
// stays blank or reads the same in them need not reach the display. True
// when anything differed.
bool take_changes(const uint32_t* frame, const FrameRect& r)
{
    bool any = false;
    for (int top = r.y; top < r.y + r.height; top += CELL_HEIGHT) {
        int bottom = std::min(top + CELL_HEIGHT, r.y + r.height);
        int left = GRAPHICS_WIDTH, right = -1, first_row = -1, last_row = -1;
        for (int y = top; y < bottom; y++) {
            int first, last;
            if (!changed_span(frame, state.shown, y, r.x, r.x + r.width, &first, &last)) continue;
            left = std::min(left, first);
            right = std::max(right, last);
            if (first_row < 0) first_row = y;
            last_row = y;
        }
        if (right < 0) continue;
        FrameRect strip{left, first_row, right - left + 1, last_row - first_row + 1};
        copy_pixels(state.shown, frame, strip);
        add_strip(strip);
        any = true;
    }
    return any;
}

// Brings the frame up to date and takes the pixels that changed into state.shown.
// A scroll or a cell move redraws a fraction of the screen; only while the
// input method composes (or just after) is the whole frame copied, since its
// text lies over the compositor's frame.
void compose(int64_t now_us)
{
    FrameRect changed = compose_frame_update(state.composed, now_us);
    const uint32_t* frame = state.composed;
    bool overlay_stale = changed.width != 0 || state.composition_changed;
    state.composition_changed = false;
    if ((!state.composition.empty() || state.composition_shown) && overlay_stale) {
        std::memcpy(state.overlaid, state.composed, sizeof state.overlaid);
        if (!state.composition.empty())
            draw_composition(state.overlaid, state.composition, machine.text.cursor.column,
                             machine.text.cursor.row);
        state.composition_shown = !state.composition.empty();
        changed = FrameRect{0, 0, GRAPHICS_WIDTH, GRAPHICS_HEIGHT};
        frame = state.overlaid;
    }
    int64_t to_blink = next_blink_change_us(now_us);
    state.next_blink_at = to_blink == NO_DEADLINE ? NO_DEADLINE : now_us + to_blink;
    if (!state.presented_once) {
        FrameRect whole{0, 0, GRAPHICS_WIDTH, GRAPHICS_HEIGHT};
        copy_pixels(state.shown, frame, whole);
        add_strip(whole);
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
    // Nearest-neighbour scaling keeps the dots square and sharp.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // A frame that changes a few times a second needs no GPU. SDL would
    // otherwise draw through OpenGL, which on a machine without one (Mesa's
    // llvmpipe) keeps a thread per core that wakes on every present: 30 wake-ups
    // and 1 % of a core per second for a blinking cursor, 90 MiB more memory.
    // SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in the environment
    // still choose otherwise.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Long compositions arrive whole instead of cut at 32 bytes.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    // The signals that end a session are the host's own (sudden_end.cpp),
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
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::snprintf(error, error_size, "no display: set DISPLAY or run under a desktop (%s)",
                      SDL_GetError());
        return false;
    }
    if (!on_a_real_display()) {
        SDL_Quit();
        std::snprintf(error, error_size, "no display: set DISPLAY or run under a desktop");
        return false;
    }
    int scale = startup_scale();
    state.window =
        SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         GRAPHICS_WIDTH * scale, GRAPHICS_HEIGHT * scale, SDL_WINDOW_RESIZABLE);
    if (state.window) state.renderer = SDL_CreateRenderer(state.window, -1, 0);
    if (state.window && !state.renderer)
        state.renderer = SDL_CreateRenderer(state.window, -1, SDL_RENDERER_SOFTWARE);
    if (state.renderer)
        state.texture =
            SDL_CreateTexture(state.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                              GRAPHICS_WIDTH, GRAPHICS_HEIGHT);
    SDL_RendererInfo info;
    state.renderer_keeps_frame = state.renderer &&
                                 SDL_GetRendererInfo(state.renderer, &info) == 0 &&
                                 std::strcmp(info.name, "software") == 0;
    if (!state.texture) {
        std::snprintf(error, error_size, "cannot open the window: %s", SDL_GetError());
        window_close();
        return false;
    }
    SDL_SetWindowMinimumSize(state.window, GRAPHICS_WIDTH, GRAPHICS_HEIGHT);
    SDL_StartTextInput();
    return true;
}

void window_close()
{
    if (state.texture) SDL_DestroyTexture(state.texture);
    if (state.renderer) SDL_DestroyRenderer(state.renderer);
    if (state.window) SDL_DestroyWindow(state.window);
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

void window_set_composition(const std::string& sjis)
{
    if (sjis == state.composition) return;
    state.composition = sjis;
    state.composition_changed = true;
}

bool window_is_shown()
{
    return state.window && (SDL_GetWindowFlags(state.window) & SDL_WINDOW_SHOWN);
}

int window_event_fd()
{
#if defined(SDL_VIDEO_DRIVER_X11) && defined(DIARY98_WITH_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (state.window && SDL_GetWindowWMInfo(state.window, &info) && info.subsystem == SDL_SYSWM_X11)
        return XConnectionNumber(info.info.x11.display);
#endif
    return -1;
}
