// What changed in the picture since it was last presented: runs of changed
// cells on each cell row, cut to the lines that differ, and the parts that
// show what the row below or above showed before (a scroll), which the X
// server copies instead of being drawn again.
#include <algorithm>
#include <cstring>

#include "host/sdl/window_parts.h"
#include "host/sdl/x11/window_copy.h"

namespace window_parts {

FrameRect union_of(const FrameRect& a, const FrameRect& b)
{
    if (a.width == 0) return b;
    if (b.width == 0) return a;
    int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return FrameRect{x, y, std::max(a.x + a.width, b.x + b.width) - x,
                     std::max(a.y + a.height, b.y + b.height) - y};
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

// The first and last of lines top..bottom where the cell at x differs
// between frame and shown, looked for from either end so that a cell
// changed top to bottom costs two comparisons; false when none differs.
bool cell_lines_differing(const uint32_t* frame, int x, int top, int bottom, int* first_line,
                          int* last_line)
{
    auto differs = [&](int y) {
        size_t at = static_cast<size_t>(y) * GRAPHICS_WIDTH + x;
        return cell_line_differs(frame + at, state.shown + at);
    };
    int first = top;
    while (first < bottom && !differs(first)) first++;
    if (first == bottom) return false;
    int last = bottom - 1;
    while (!differs(last)) last--;
    *first_line = first;
    *last_line = last;
    return true;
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
    for (int c = first; c < end; c++)
        if (redrawn[c])
            cell_lines_differing(frame, c * CELL_WIDTH, top, bottom, &first_line[c], &last_line[c]);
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

}  // namespace window_parts
