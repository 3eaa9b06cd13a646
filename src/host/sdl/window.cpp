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

#include "host/sdl/composition.h"
#include "host/sdl/desktop_identity.h"
#include "host/sdl/library_environment.h"
#include "host/sdl/scaler.h"
#include "host/sdl/trace.h"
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

namespace {

constexpr char window_title[] =
    "\xe8\x82\xb2\xe5\x85\x90\xe6\x97\xa5\xe8\xa8\x98\xef\xbc\x86"
    "\xe5\x9f\xba\xe7\xa4\x8e\xe4\xbd\x93\xe6\xb8\xa9";  // 育児日記＆基礎体温

constexpr int frame_pixels = GRAPHICS_WIDTH * GRAPHICS_HEIGHT;

// Changed parts kept for one push: a scroll changes a few runs of cells in
// each of fifteen cell rows.
constexpr int max_changes = 256;
// Unchanged cells between two changed ones on a cell row that are pushed
// with them rather than start a part of their own.
constexpr int joined_cells = 2;
// Dots a copy may take in beyond the parts it joins (see join_moved_runs):
// the X server copies about so many in the time one more copy costs it.
constexpr int joined_copy_extra_dots = 1024;

// A part of shown that changed since the last present, a run of cells on
// one cell row cut to the lines that differ.
struct Change {
    FrameRect dots;
    // Lines down (+) or up (-) from dots where the window shows what dots
    // now hold, so that the part is copied from there; 0: drawn anew.
    int moved_from = 0;
};

// Everything the window keeps from one call to the next.
struct WindowState {
    SDL_Window* window = nullptr;
    // Only when a renderer draws the picture (see the top of this file).
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;  // the frame at 640 x 400
    SDL_Texture* prescaled =
        nullptr;  // the frame repeated prescale times, filtered into the window
    int prescale = 0;

    uint32_t composed[frame_pixels];  // the compositor's own frame, brought up to date in place
    uint32_t overlaid[frame_pixels];  // that frame with the input method's composition over it
    uint32_t shown[frame_pixels];     // what the window shows, or will at the next present
    bool presented_once = false;      // until then the whole frame is taken as changed
    bool present_pending = false;     // shown holds what the window does not show yet
    bool whole_window_stale = true;   // first frame, uncovered, resized: draw it all
    FrameRect texture_stale{};        // what shown holds that the texture does not yet
    bool redrawn[TEXT_CELLS];         // the cells of the frame the compositor last redrew
    Change changes[max_changes];      // what changed in shown since the last present
    int change_count = 0;
    int64_t next_blink_at = NO_DEADLINE;  // when the blink phase turns next (host clock)

    FrameView view;                         // where the picture sits in the window's pixels
    int view_width = -1, view_height = -1;  // the window size view was fitted to
    Scaler scaler;                          // set up for view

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

WindowSize startup_size()
{
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        return WindowSize{GRAPHICS_WIDTH, GRAPHICS_HEIGHT};
    return first_window_size(usable.w, usable.h);
}

FrameRect union_of(const FrameRect& a, const FrameRect& b)
{
    if (a.width == 0) return b;
    if (b.width == 0) return a;
    int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return FrameRect{x, y, std::max(a.x + a.width, b.x + b.width) - x,
                     std::max(a.y + a.height, b.y + b.height) - y};
}

// Fits the picture to a window of width x height; true when that moved it.
bool fit_view(int width, int height)
{
    if (width == state.view_width && height == state.view_height) return false;
    state.view_width = width;
    state.view_height = height;
    state.view = fit_frame(width, height);
    scaler_setup(&state.scaler, state.view);
    return true;
}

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

// --- a renderer's textures ----------------------------------------------------------

bool open_renderer()
{
    state.renderer = SDL_CreateRenderer(state.window, -1, 0);
    if (!state.renderer)
        state.renderer = SDL_CreateRenderer(state.window, -1, SDL_RENDERER_SOFTWARE);
    if (state.renderer)
        state.texture =
            SDL_CreateTexture(state.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                              GRAPHICS_WIDTH, GRAPHICS_HEIGHT);
    if (state.texture) SDL_SetTextureScaleMode(state.texture, SDL_ScaleModeNearest);
    return state.texture != nullptr;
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

// The texture that is filtered into the picture: at a whole multiple the
// frame itself; otherwise the frame repeated prescale times each way, which
// the linear filter blends only where two dots meet.
SDL_Texture* texture_for_view()
{
    int prescale = std::max(1, (state.view.sixteenths + 15) / 16);
    if (state.view.whole() || !SDL_RenderTargetSupported(state.renderer)) return state.texture;
    if (prescale != state.prescale) {
        if (state.prescaled) SDL_DestroyTexture(state.prescaled);
        state.prescaled =
            SDL_CreateTexture(state.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                              GRAPHICS_WIDTH * prescale, GRAPHICS_HEIGHT * prescale);
        state.prescale = state.prescaled ? prescale : 0;
        if (!state.prescaled) return state.texture;
        SDL_SetTextureScaleMode(state.prescaled, SDL_ScaleModeLinear);
    }
    SDL_SetRenderTarget(state.renderer, state.prescaled);
    SDL_RenderCopy(state.renderer, state.texture, nullptr, nullptr);
    SDL_SetRenderTarget(state.renderer, nullptr);
    return state.prescaled;
}

void present_with_renderer()
{
    int width, height;
    SDL_GetRendererOutputSize(state.renderer, &width, &height);
    fit_view(width, height);
    bring_texture_up_to_date();
    SDL_Texture* source = state.view.sixteenths > 0 ? texture_for_view() : nullptr;
    SDL_SetRenderDrawColor(state.renderer, 0, 0, 0, 255);
    SDL_RenderClear(state.renderer);
    if (source) {
        SDL_Rect target{state.view.x, state.view.y, state.view.width, state.view.height};
        SDL_RenderCopy(state.renderer, source, nullptr, &target);
    }
    SDL_RenderPresent(state.renderer);
    trace_drawn_push(0, 0, width, height);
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

void copy_pixels(uint32_t* to, const uint32_t* from, const FrameRect& r)
{
    for (int y = r.y; y < r.y + r.height; y++) {
        size_t at = static_cast<size_t>(y) * GRAPHICS_WIDTH + r.x;
        std::memcpy(to + at, from + at, r.width * sizeof to[0]);
    }
}

void add_change(const FrameRect& r, int moved_from)
{
    if (state.change_count < max_changes) {
        state.changes[state.change_count++] = Change{r, moved_from};
    } else {
        Change& last = state.changes[max_changes - 1];
        last = Change{union_of(last.dots, r), 0};
    }
    state.texture_stale = union_of(state.texture_stale, r);
}

bool same_pixels(const uint32_t* a, const uint32_t* b, const FrameRect& r, int b_lines_down)
{
    for (int y = r.y; y < r.y + r.height; y++) {
        size_t at = static_cast<size_t>(y) * GRAPHICS_WIDTH + r.x;
        if (std::memcmp(a + at, b + at + static_cast<ptrdiff_t>(b_lines_down) * GRAPHICS_WIDTH,
                        r.width * sizeof a[0]) != 0)
            return false;
    }
    return true;
}

// The dots the picture pixels of run depend on: its own and their
// neighbours.
FrameRect reach_of(const FrameRect& run)
{
    FrameRect reach{std::max(run.x - 1, 0), run.y - 1, 0, run.height + 2};
    reach.width = std::min(run.x + run.width + 1, GRAPHICS_WIDTH) - reach.x;
    return reach;
}

// The picture's edge lines, whose filter is clamped, never move.
bool may_move(const FrameRect& reach, int lines)
{
    int top = std::min(reach.y, reach.y + lines), bottom = std::max(reach.y, reach.y + lines);
    return top >= 1 && bottom + reach.height <= GRAPHICS_HEIGHT - 1;
}

// Whether the window shows what run now holds `lines` lines down (+) or up
// (-): every dot its picture pixels depend on must match.
bool shown_moved(const uint32_t* frame, const FrameRect& run, int lines)
{
    FrameRect reach = reach_of(run);
    return may_move(reach, lines) && same_pixels(frame, state.shown, reach, lines);
}

// The same for the rectangle around two parts already found moved by
// `lines`: only its dots outside their reaches are compared, band by band
// between the reaches' top and bottom lines.
bool shown_moved_around(const uint32_t* frame, const FrameRect& joined, const FrameRect& a,
                        const FrameRect& b, int lines)
{
    FrameRect outer = reach_of(joined);
    if (!may_move(outer, lines)) return false;
    const FrameRect parts[2] = {reach_of(a), reach_of(b)};
    int edges[6] = {outer.y,    outer.y + outer.height,
                    parts[0].y, parts[0].y + parts[0].height,
                    parts[1].y, parts[1].y + parts[1].height};
    std::sort(edges, edges + 6);
    for (int k = 0; k + 1 < 6; k++) {
        int top = std::max(edges[k], outer.y);
        int bottom = std::min(edges[k + 1], outer.y + outer.height);
        if (top >= bottom) continue;
        // The columns of the band no part covers, left to right.
        int from = outer.x;
        const FrameRect* covering[2];
        int n = 0;
        for (const FrameRect& p : parts)
            if (p.y <= top && p.y + p.height >= bottom) covering[n++] = &p;
        if (n == 2 && covering[1]->x < covering[0]->x) std::swap(covering[0], covering[1]);
        for (int i = 0; i <= n; i++) {
            int to = i < n ? covering[i]->x : outer.x + outer.width;
            if (to > from && !same_pixels(frame, state.shown,
                                          FrameRect{from, top, to - from, bottom - top}, lines))
                return false;
            if (i < n) from = std::max(from, covering[i]->x + covering[i]->width);
        }
    }
    return true;
}

// Where the window already shows what run now holds: a cell row down or up
// (lines, 0: nowhere).
int moved_from(const uint32_t* frame, const FrameRect& run)
{
    if (!window_copy_available() || state.renderer) return 0;
    for (int lines : {CELL_HEIGHT, -CELL_HEIGHT})
        if (shown_moved(frame, run, lines)) return lines;
    return 0;
}

bool overlap(const FrameRect& a, const FrameRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// The first moved change in the cell row below change i's last line that
// moved the same way and meets its columns; -1 when there is none.
int moved_run_below(int i)
{
    const Change& c = state.changes[i];
    int row = (c.dots.y + c.dots.height - 1) / CELL_HEIGHT + 1;
    for (int j = i + 1; j < state.change_count; j++) {
        const Change& d = state.changes[j];
        if (d.dots.y / CELL_HEIGHT > row) break;
        if (d.dots.y / CELL_HEIGHT == row && d.moved_from == c.moved_from &&
            d.dots.x <= c.dots.x + c.dots.width && c.dots.x <= d.dots.x + d.dots.width)
            return j;
    }
    return -1;
}

// Whether a moved change other than i and j reaches into r.
bool other_moved_change_in(const FrameRect& r, int i, int j)
{
    for (int k = 0; k < state.change_count; k++)
        if (k != i && k != j && state.changes[k].moved_from != 0 &&
            overlap(state.changes[k].dots, r))
            return true;
    return false;
}

void remove_change(int j)
{
    std::copy(state.changes + j + 1, state.changes + state.change_count, state.changes + j);
    state.change_count--;
}

// One copy for a column of moved runs instead of one per cell row: a moved
// run and one in the next cell row that meets its columns become a single
// part (the rectangle around both) when everything in it moved the same way
// and it takes in few more dots than the two. Each copy costs the X server a
// request, the NoExpose it answers and the damage it reports: a scroll's
// fifty-odd copies joined into six took the server's answer at 2x from 0.67
// to 0.40 ms, in a 3840 x 2160 window from 1.42 to 1.26 ms, where the pixels
// weigh more. No other moved part may reach into a joined one: the copies'
// order keeps each from reading what another has written only while no two
// of them share both lines and columns.
void join_moved_runs(const uint32_t* frame, int first)
{
    for (int i = first; i < state.change_count; i++) {
        Change& c = state.changes[i];
        if (c.moved_from == 0) continue;
        for (int j; (j = moved_run_below(i)) >= 0;) {
            const FrameRect& below = state.changes[j].dots;
            FrameRect joined = union_of(c.dots, below);
            int extra = joined.width * joined.height - c.dots.width * c.dots.height -
                        below.width * below.height;
            if (extra > joined_copy_extra_dots ||
                !shown_moved_around(frame, joined, c.dots, below, c.moved_from) ||
                other_moved_change_in(joined, i, j))
                break;
            c.dots = joined;
            remove_change(j);
        }
    }
}

bool cell_line_differs(const uint32_t* a, const uint32_t* b)
{
    uint32_t differ = 0;
    for (int i = 0; i < CELL_WIDTH; i++) differ |= a[i] ^ b[i];
    return differ != 0;
}

// The cells of one cell row (lines top..bottom, columns first..end) whose
// pixels differ between frame and shown, noted as changes a run of cells at
// a time, each run cut to the lines that differ. Only the cells the
// compositor redrew can differ. True when any did.
bool note_cell_row(const uint32_t* frame, int top, int bottom, int first, int end)
{
    int first_line[TEXT_COLUMNS], last_line[TEXT_COLUMNS];
    std::fill(first_line, first_line + TEXT_COLUMNS, -1);
    const bool* redrawn = &state.redrawn[top / CELL_HEIGHT * TEXT_COLUMNS];
    for (int y = top; y < bottom; y++) {
        size_t line = static_cast<size_t>(y) * GRAPHICS_WIDTH;
        for (int c = first; c < end; c++) {
            if (!redrawn[c]) continue;
            size_t at = line + static_cast<size_t>(c) * CELL_WIDTH;
            if (!cell_line_differs(frame + at, state.shown + at)) continue;
            if (first_line[c] < 0) first_line[c] = y;
            last_line[c] = y;
        }
    }
    bool any = false;
    for (int c = first; c < end;) {
        if (first_line[c] < 0) {
            c++;
            continue;
        }
        int run_end = c + 1, low = first_line[c], high = last_line[c];
        for (int next = run_end; next < end && next <= run_end + joined_cells; next++) {
            if (first_line[next] < 0) continue;
            low = std::min(low, first_line[next]);
            high = std::max(high, last_line[next]);
            run_end = next + 1;
        }
        FrameRect run{c * CELL_WIDTH, low, (run_end - c) * CELL_WIDTH, high - low + 1};
        add_change(run, moved_from(frame, run));
        any = true;
        c = run_end;
    }
    return any;
}

// Takes the frame's pixels within r (whole cells) that differ from the
// shown ones into shown. A scroll redraws fifteen rows of cells, but what
// stays blank or reads the same in them need not reach the display. All
// are noted (and their moves found) against shown as the window shows it,
// before any is taken in. True when anything differed.
bool take_changes(const uint32_t* frame, const FrameRect& r)
{
    bool any = false;
    int noted = state.change_count;
    int first = r.x / CELL_WIDTH, end = (r.x + r.width + CELL_WIDTH - 1) / CELL_WIDTH;
    for (int top = r.y - r.y % CELL_HEIGHT; top < r.y + r.height; top += CELL_HEIGHT)
        any |= note_cell_row(frame, top, top + CELL_HEIGHT, first, end);
    join_moved_runs(frame, noted);
    for (int i = noted; i < state.change_count; i++)
        copy_pixels(state.shown, frame, state.changes[i].dots);
    return any;
}

// Brings the frame up to date and takes the pixels that changed into state.shown.
// A scroll or a cell move redraws a fraction of the screen; only while the
// input method composes (or just after) is the whole frame copied, since its
// text lies over the compositor's frame.
void compose(int64_t now_us)
{
    FrameRect changed = compose_frame_update(state.composed, now_us, state.redrawn);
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
    // Long compositions arrive whole instead of cut at 32 bytes.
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
