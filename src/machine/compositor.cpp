// The compositor: what the PC-98's display shows, the text screen laid over the
// graphics plane, as one 640 x 400 frame of 0x00RRGGBB pixels.
//
// Each text cell covers 8 x 16 pixels. Per pixel, a lit text dot shows the
// cell's colour and an unlit one lets the graphics plane through:
//
//     attribute   G R B - - rev blink shown
//     shown 0     nothing lit: the graphics show through the whole cell
//     blink 1     counts as hidden during one blink phase in four
//     rev 1       the glyph's unlit dots are lit and its dots are unlit
//
// The blink clock is the CRT's: one phase lasts 2 x rate frames of the 56.4 Hz
// display, rate being the cursor form's. The cursor, when displayed, inverts
// the pixels of its raster lines in the cell under the console cursor; a
// blinking cursor shows in every other phase. Unlike the CRT's free-running
// counter, the clock starts again in its first (visible) phase whenever the
// cursor or blinking text moves (machine.blink), so that a key's answer shows
// where the cursor or the highlight went instead of hiding it for up to half
// a second.
//
// The machine keeps the inputs that produced the frame composed last
// (machine.composed: character words, attributes, the blink state, the
// graphics plane, the cursor); compose_frame_update redraws only the cells
// where they differ, so writers need not report what they touch. Of the
// graphics plane it compares only the lines the graphics ROM, its one
// writer, has noted storing to (machine.graphics_written); the text planes,
// written by the program itself, it compares whole.
#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "machine/font.h"
#include "machine/jis.h"
#include "machine/machine.h"

// The graphics library's start-up palette: the eight full digital colours,
// grey, then the seven half-bright ones.
constexpr uint32_t palette_rgb[16] = {
    0x000000, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0xFFFFFF,
    0x777777, 0x0000AA, 0xAA0000, 0xAA00AA, 0x00AA00, 0x00AAAA, 0xAAAA00, 0xAAAAAA,
};

namespace {

constexpr uint8_t ATTR_SHOWN = 0x01;
constexpr uint8_t ATTR_BLINK = 0x02;
constexpr uint8_t ATTR_REVERSE = 0x04;

constexpr uint32_t INVERT_RGB = 0xFFFFFF;

// What a glyph the font lacks shows: the outline of its cell, one box over
// both cells for a double-byte character.
constexpr uint8_t narrow_box[CELL_HEIGHT] = {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81,
                                             0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF};
constexpr uint8_t wide_box_left[CELL_HEIGHT] = {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                                                0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0xFF};
constexpr uint8_t wide_box_right[CELL_HEIGHT] = {0xFF, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
                                                 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0xFF};

// --- the blink clock ------------------------------------------------------------

// Microseconds of one blink phase: 2 x rate frames at 56.4 Hz. The CRT's rate
// field is five bits; 0 counts as 32, the counter's full turn.
int64_t blink_phase_us()
{
    int rate = machine.text.cursor.rate & 0x1F;
    if (rate == 0) rate = 32;
    return int64_t{rate} * 2 * 10'000'000 / 564;
}

int64_t blink_time_us(int64_t now_us)
{
    int64_t since = now_us - machine.blink.since_us;
    return since > 0 ? since : 0;
}

int64_t blink_phase(int64_t now_us) { return blink_time_us(now_us) / blink_phase_us(); }

bool blink_hides_text(int64_t phase) { return phase % 4 == 3; }

// --- cells ------------------------------------------------------------------------

bool cell_hidden(uint8_t attr, int64_t phase)
{
    return !(attr & ATTR_SHOWN) || ((attr & ATTR_BLINK) && blink_hides_text(phase));
}

// The 16 dot rows of the character in the word, before reverse; blank words
// light nothing.
void glyph_dots(uint16_t word, uint8_t dots[CELL_HEIGHT])
{
    if (text_word_is_double(word)) {
        const uint8_t* glyph = font_glyph_wide(text_word_jis(word));
        int half = text_word_is_right(word) ? 1 : 0;
        const uint8_t* box = half ? wide_box_right : wide_box_left;
        for (int y = 0; y < CELL_HEIGHT; y++) dots[y] = glyph ? glyph[y * 2 + half] : box[y];
        return;
    }
    uint8_t code = static_cast<uint8_t>(word & 0xFF);
    if ((word >> 8) != 0 || code == 0) {
        std::memset(dots, 0, CELL_HEIGHT);
        return;
    }
    const uint8_t* glyph = font_glyph_narrow(code);
    std::memcpy(dots, glyph ? glyph : narrow_box, CELL_HEIGHT);
}

// The dots the cell lights at this blink phase and their colour.
void cell_look(int index, int64_t phase, uint8_t dots[CELL_HEIGHT], uint32_t* colour)
{
    uint8_t attr = machine.text.attrs[index];
    *colour = palette_rgb[attr >> 5];  // text colours 0..7 (G R B) are the eight full ones
    if (cell_hidden(attr, phase)) {
        std::memset(dots, 0, CELL_HEIGHT);
        return;
    }
    glyph_dots(machine.text.chars[index], dots);
    if (attr & ATTR_REVERSE)
        for (int y = 0; y < CELL_HEIGHT; y++) dots[y] = static_cast<uint8_t>(~dots[y]);
}

// --- pixels ----------------------------------------------------------------------

void graphics_line_plain(uint32_t* out, const uint8_t* graphics, int count)
{
    for (int i = 0; i < count; i++) out[i] = palette_rgb[graphics[i] & 15];
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen pixels per step: the palette split into its blue, green and red
// byte planes, each looked up by SSSE3's byte shuffle with the sixteen colour
// numbers as indexes, then interleaved into 0x00RRGGBB words. Four times
// faster than a table lookup per pixel, which alone would eat most of the
// frame budget.
template <int shift> constexpr std::array<uint8_t, 16> palette_plane()
{
    std::array<uint8_t, 16> plane{};
    for (int i = 0; i < 16; i++) plane[i] = static_cast<uint8_t>(palette_rgb[i] >> shift);
    return plane;
}
alignas(16) constexpr std::array<uint8_t, 16> blue_plane = palette_plane<0>();
alignas(16) constexpr std::array<uint8_t, 16> green_plane = palette_plane<8>();
alignas(16) constexpr std::array<uint8_t, 16> red_plane = palette_plane<16>();

__attribute__((target("ssse3"))) void graphics_line_shuffled(uint32_t* out, const uint8_t* graphics,
                                                             int count)
{
    const __m128i blue = _mm_load_si128(reinterpret_cast<const __m128i*>(blue_plane.data()));
    const __m128i green = _mm_load_si128(reinterpret_cast<const __m128i*>(green_plane.data()));
    const __m128i red = _mm_load_si128(reinterpret_cast<const __m128i*>(red_plane.data()));
    const __m128i low_nibble = _mm_set1_epi8(15), zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        __m128i colours = _mm_loadu_si128(reinterpret_cast<const __m128i*>(graphics + i));
        colours = _mm_and_si128(colours, low_nibble);
        __m128i b = _mm_shuffle_epi8(blue, colours), g = _mm_shuffle_epi8(green, colours);
        __m128i r = _mm_shuffle_epi8(red, colours);
        __m128i bg_low = _mm_unpacklo_epi8(b, g), bg_high = _mm_unpackhi_epi8(b, g);
        __m128i r_low = _mm_unpacklo_epi8(r, zero), r_high = _mm_unpackhi_epi8(r, zero);
        auto* o = reinterpret_cast<__m128i*>(out + i);
        _mm_storeu_si128(o, _mm_unpacklo_epi16(bg_low, r_low));
        _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(bg_low, r_low));
        _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(bg_high, r_high));
        _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(bg_high, r_high));
    }
    // A lone cell's eight pixels the same way, half a step.
    if (i + 8 <= count) {
        __m128i colours = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(graphics + i));
        colours = _mm_and_si128(colours, low_nibble);
        __m128i b = _mm_shuffle_epi8(blue, colours), g = _mm_shuffle_epi8(green, colours);
        __m128i r = _mm_shuffle_epi8(red, colours);
        __m128i bg = _mm_unpacklo_epi8(b, g), r_wide = _mm_unpacklo_epi8(r, zero);
        auto* o = reinterpret_cast<__m128i*>(out + i);
        _mm_storeu_si128(o, _mm_unpacklo_epi16(bg, r_wide));
        _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(bg, r_wide));
        i += 8;
    }
    graphics_line_plain(out + i, graphics + i, count - i);
}
#endif

using GraphicsLine = void (*)(uint32_t*, const uint8_t*, int);

GraphicsLine pick_graphics_line()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3")) return graphics_line_shuffled;
#endif
    return graphics_line_plain;
}

// count pixels of one raster line of the graphics plane in RGB.
void draw_graphics_line(uint32_t* out, const uint8_t* graphics, int count)
{
    static const GraphicsLine line = pick_graphics_line();
    line(out, graphics, count);
}

// Each dot byte spread into eight pixel masks, so that lighting a cell's
// raster line is a select the compiler can vectorise.
constexpr std::array<std::array<uint32_t, CELL_WIDTH>, 256> dot_masks = [] {
    std::array<std::array<uint32_t, CELL_WIDTH>, 256> masks{};
    for (int dots = 0; dots < 256; dots++)
        for (int i = 0; i < CELL_WIDTH; i++)
            masks[dots][i] = (dots >> (7 - i)) & 1 ? 0xFFFFFFFFu : 0;
    return masks;
}();

// Lights one raster line of a cell over the graphics already in out.
inline void light_dots(uint32_t* out, uint8_t dots, uint32_t colour)
{
    const std::array<uint32_t, CELL_WIDTH>& lit = dot_masks[dots];
    for (int i = 0; i < CELL_WIDTH; i++) out[i] = (out[i] & ~lit[i]) | (colour & lit[i]);
}

// The cells first..end of one text row, raster line by raster line: the
// graphics of the run's part of the line, then the lit dots of its cells.
void draw_cell_run(uint32_t* pixels, int row, int first, int end, int64_t phase)
{
    uint8_t dots[TEXT_COLUMNS][CELL_HEIGHT];
    uint32_t colours[TEXT_COLUMNS];
    for (int c = first; c < end; c++)
        cell_look(row * TEXT_COLUMNS + c, phase, dots[c], &colours[c]);
    for (int y = 0; y < CELL_HEIGHT; y++) {
        int line = row * CELL_HEIGHT + y;
        uint32_t* out = pixels + line * GRAPHICS_WIDTH;
        draw_graphics_line(out + first * CELL_WIDTH, &machine.graphics[line][first * CELL_WIDTH],
                           (end - first) * CELL_WIDTH);
        for (int c = first; c < end; c++)
            if (dots[c][y]) light_dots(out + c * CELL_WIDTH, dots[c][y], colours[c]);
    }
}

// --- the cursor ---------------------------------------------------------------------

// The cell the cursor inverts at this phase and its raster lines; -1 when
// nothing is drawn.
struct CursorLook {
    int index = -1;
    int top = 0, bottom = -1;
    bool operator==(const CursorLook&) const = default;
};

bool cursor_on_screen(const TextCursor& c)
{
    int bottom = c.bottom < CELL_HEIGHT ? c.bottom : CELL_HEIGHT - 1;
    return c.display && c.column >= 1 && c.column <= TEXT_COLUMNS && c.row >= 1 &&
           c.row <= TEXT_ROWS && c.top <= bottom;
}

// Where the cursor stands and its raster lines, blink aside; none when it
// is not displayed.
CursorLook cursor_place()
{
    const TextCursor& c = machine.text.cursor;
    if (!cursor_on_screen(c)) return CursorLook{};
    int bottom = c.bottom < CELL_HEIGHT ? c.bottom : CELL_HEIGHT - 1;
    return CursorLook{(c.row - 1) * TEXT_COLUMNS + (c.column - 1), c.top, bottom};
}

CursorLook cursor_look(int64_t phase)
{
    if (machine.text.cursor.blink && phase % 2 != 0) return CursorLook{};
    return cursor_place();
}

void draw_cursor(uint32_t* pixels, const CursorLook& cursor)
{
    if (cursor.index < 0) return;
    int x = (cursor.index % TEXT_COLUMNS) * CELL_WIDTH;
    int top = (cursor.index / TEXT_COLUMNS) * CELL_HEIGHT;
    for (int y = cursor.top; y <= cursor.bottom; y++) {
        uint32_t* out = pixels + (top + y) * GRAPHICS_WIDTH + x;
        for (int i = 0; i < CELL_WIDTH; i++) out[i] ^= INVERT_RGB;
    }
}

// --- what was composed last (machine.composed) -------------------------------------

bool blink_hidden_now(int index, int64_t phase)
{
    return (machine.text.attrs[index] & ATTR_BLINK) && blink_hides_text(phase);
}

CursorLook composed_cursor()
{
    const ComposedInputs& c = machine.composed;
    return CursorLook{c.cursor_index, c.cursor_top, c.cursor_bottom};
}

void remember_cursor(const CursorLook& cursor)
{
    ComposedInputs& c = machine.composed;
    c.cursor_index = cursor.index;
    c.cursor_top = cursor.top;
    c.cursor_bottom = cursor.bottom;
}

void remember_inputs(const uint32_t* pixels, int64_t phase, const CursorLook& cursor)
{
    ComposedInputs& shadow = machine.composed;
    shadow.frame = pixels;
    std::memcpy(shadow.chars, machine.text.chars, sizeof shadow.chars);
    std::memcpy(shadow.attrs, machine.text.attrs, sizeof shadow.attrs);
    for (int i = 0; i < TEXT_CELLS; i++) shadow.hidden_by_blink[i] = blink_hidden_now(i, phase);
    shadow.blink_hiding = blink_hides_text(phase);
    std::memcpy(shadow.graphics, machine.graphics, sizeof shadow.graphics);
    machine.graphics_written = NO_PLANE_LINES;
    remember_cursor(cursor);
}

// Marks the cells whose dots differ on one line of the graphics plane.
// x86-64 always has SSE2: two cells a compare.
void mark_cells_differing(const uint8_t* now, const uint8_t* before, bool row_dirty[TEXT_COLUMNS])
{
    static_assert(CELL_WIDTH == sizeof(uint64_t) && TEXT_COLUMNS % 2 == 0);
#if defined(__SSE2__)
    for (int c = 0; c < TEXT_COLUMNS; c += 2) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(now + c * CELL_WIDTH));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(before + c * CELL_WIDTH));
        int same = _mm_movemask_epi8(_mm_cmpeq_epi8(a, b));
        row_dirty[c] |= (same & 0xFF) != 0xFF;
        row_dirty[c + 1] |= (same >> 8) != 0xFF;
    }
#else
    for (int c = 0; c < TEXT_COLUMNS; c++) {
        uint64_t a, b;
        std::memcpy(&a, now + c * CELL_WIDTH, CELL_WIDTH);
        std::memcpy(&b, before + c * CELL_WIDTH, CELL_WIDTH);
        row_dirty[c] |= a != b;
    }
#endif
}

// Marks the cells whose graphics changed since the shadow, and brings the
// shadow's graphics up to date: on the lines written since, the others
// being as they were.
void mark_graphics_changes(bool dirty[TEXT_CELLS])
{
    PlaneLines written = machine.graphics_written;
    machine.graphics_written = NO_PLANE_LINES;
    for (int y = written.first; y <= written.last; y++) {
        const uint8_t* now = machine.graphics[y];
        uint8_t* before = machine.composed.graphics[y];
        if (std::memcmp(now, before, GRAPHICS_WIDTH) == 0) continue;
        mark_cells_differing(now, before, &dirty[(y / CELL_HEIGHT) * TEXT_COLUMNS]);
        std::memcpy(before, now, GRAPHICS_WIDTH);
    }
}

// A row whose words and attributes are as composed, while the blink has not
// entered or left its hidden phase, is as composed: it is skipped whole.
void mark_text_changes(bool dirty[TEXT_CELLS], int64_t phase)
{
    ComposedInputs& shadow = machine.composed;
    bool blink_turned = blink_hides_text(phase) != shadow.blink_hiding;
    shadow.blink_hiding = blink_hides_text(phase);
    for (int i = 0; i < TEXT_CELLS; i++) {
        if (i % TEXT_COLUMNS == 0 && !blink_turned &&
            std::memcmp(&machine.text.chars[i], &shadow.chars[i],
                        sizeof shadow.chars[0] * TEXT_COLUMNS) == 0 &&
            std::memcmp(&machine.text.attrs[i], &shadow.attrs[i], TEXT_COLUMNS) == 0) {
            i += TEXT_COLUMNS - 1;
            continue;
        }
        bool hidden = blink_hidden_now(i, phase);
        if (machine.text.chars[i] != shadow.chars[i] || machine.text.attrs[i] != shadow.attrs[i] ||
            hidden != shadow.hidden_by_blink[i]) {
            dirty[i] = true;
            shadow.chars[i] = machine.text.chars[i];
            shadow.attrs[i] = machine.text.attrs[i];
            shadow.hidden_by_blink[i] = hidden;
        }
    }
}

// --- the blink clock following what moves (machine.blink) --------------------------

bool blinks(uint8_t attr) { return (attr & ATTR_SHOWN) && (attr & ATTR_BLINK); }

bool row_blinks(const uint8_t* attrs)
{
    for (int c = 0; c < TEXT_COLUMNS; c++)
        if (blinks(attrs[c])) return true;
    return false;
}

// A row where text blinks changed: a highlight came to it, or the rows
// under a highlight scrolled (another day's row beneath it, even where its
// cell reads the same).
bool blinking_text_moved(const BlinkOrigin& seen)
{
    const TextScreen& t = machine.text;
    for (int i = 0; i < TEXT_CELLS; i += TEXT_COLUMNS) {
        bool same =
            std::memcmp(&t.chars[i], &seen.chars[i], sizeof t.chars[0] * TEXT_COLUMNS) == 0 &&
            std::memcmp(&t.attrs[i], &seen.attrs[i], TEXT_COLUMNS) == 0;
        if (!same && row_blinks(&t.attrs[i])) return true;
    }
    return false;
}

bool text_as_seen(const BlinkOrigin& seen)
{
    const TextScreen& t = machine.text;
    return std::memcmp(t.chars, seen.chars, sizeof seen.chars) == 0 &&
           std::memcmp(t.attrs, seen.attrs, sizeof seen.attrs) == 0;
}

void include_cell(FrameRect* rect, int index)
{
    int x = (index % TEXT_COLUMNS) * CELL_WIDTH, y = (index / TEXT_COLUMNS) * CELL_HEIGHT;
    if (rect->width == 0) {
        *rect = FrameRect{x, y, CELL_WIDTH, CELL_HEIGHT};
        return;
    }
    int right = rect->x + rect->width, bottom = rect->y + rect->height;
    if (x < rect->x) rect->x = x;
    if (y < rect->y) rect->y = y;
    if (x + CELL_WIDTH > right) right = x + CELL_WIDTH;
    if (y + CELL_HEIGHT > bottom) bottom = y + CELL_HEIGHT;
    rect->width = right - rect->x;
    rect->height = bottom - rect->y;
}

// The first cell from i on that is to be redrawn, TEXT_CELLS when none is:
// eight cells a step where none is, as after a scroll most are not.
int next_dirty(const bool dirty[TEXT_CELLS], int i)
{
    static_assert(TEXT_CELLS % 8 == 0);
    for (; i < TEXT_CELLS && i % 8 != 0; i++)
        if (dirty[i]) return i;
    for (; i < TEXT_CELLS; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, dirty + i, sizeof eight);
        if (eight == 0) continue;
        while (!dirty[i]) i++;
        return i;
    }
    return TEXT_CELLS;
}

}  // namespace

void compose_frame(uint32_t* pixels, int64_t now_us)
{
    int64_t phase = blink_phase(now_us);
    for (int row = 0; row < TEXT_ROWS; row++) draw_cell_run(pixels, row, 0, TEXT_COLUMNS, phase);
    CursorLook cursor = cursor_look(phase);
    draw_cursor(pixels, cursor);
    remember_inputs(pixels, phase, cursor);
}

FrameRect compose_frame_update(uint32_t* pixels, int64_t now_us, bool redrawn[TEXT_CELLS])
{
    if (pixels != machine.composed.frame) {
        compose_frame(pixels, now_us);
        if (redrawn) std::fill(redrawn, redrawn + TEXT_CELLS, true);
        return FrameRect{0, 0, GRAPHICS_WIDTH, GRAPHICS_HEIGHT};
    }
    int64_t phase = blink_phase(now_us);
    static bool dirty[TEXT_CELLS];
    std::memset(dirty, 0, sizeof dirty);
    mark_graphics_changes(dirty);
    mark_text_changes(dirty, phase);
    CursorLook cursor = cursor_look(phase);
    CursorLook before = composed_cursor();
    if (!(cursor == before)) {
        if (before.index >= 0) dirty[before.index] = true;
        if (cursor.index >= 0) dirty[cursor.index] = true;
        remember_cursor(cursor);
    }
    // Consecutive redrawn cells go a run at a time, so that the graphics'
    // colours are looked up many pixels a step.
    FrameRect changed{};
    for (int i = next_dirty(dirty, 0); i < TEXT_CELLS; i = next_dirty(dirty, i)) {
        int row_end = (i / TEXT_COLUMNS + 1) * TEXT_COLUMNS, end = i + 1;
        while (end < row_end && dirty[end]) end++;
        draw_cell_run(pixels, i / TEXT_COLUMNS, i % TEXT_COLUMNS, end - row_end + TEXT_COLUMNS,
                      phase);
        if (cursor.index >= i && cursor.index < end) draw_cursor(pixels, cursor);
        include_cell(&changed, i);
        include_cell(&changed, end - 1);
        i = end;
    }
    if (redrawn) std::memcpy(redrawn, dirty, sizeof dirty);
    return changed;
}

void blink_follow_moves(int64_t now_us)
{
    BlinkOrigin& seen = machine.blink;
    CursorLook cursor = cursor_place();
    bool cursor_moved =
        cursor.index >= 0 &&
        !(cursor == CursorLook{seen.cursor_index, seen.cursor_top, seen.cursor_bottom});
    bool text_same = text_as_seen(seen);
    if (cursor_moved || (!text_same && blinking_text_moved(seen))) seen.since_us = now_us;
    if (!text_same) {
        std::memcpy(seen.chars, machine.text.chars, sizeof seen.chars);
        std::memcpy(seen.attrs, machine.text.attrs, sizeof seen.attrs);
    }
    seen.cursor_index = cursor.index;
    seen.cursor_top = cursor.top;
    seen.cursor_bottom = cursor.bottom;
}

int64_t next_blink_change_us(int64_t now_us)
{
    const TextCursor& c = machine.text.cursor;
    bool cursor_blinks = c.blink && cursor_on_screen(c);
    // Eight attributes a step: a byte with both its shown and its blink bit.
    static_assert(ATTR_SHOWN == 1 && ATTR_BLINK == 2 && TEXT_CELLS % 8 == 0);
    bool text_blinks = false;
    for (int i = 0; i < TEXT_CELLS && !text_blinks; i += 8) {
        uint64_t attrs;
        std::memcpy(&attrs, &machine.text.attrs[i], sizeof attrs);
        text_blinks = (attrs & (attrs >> 1) & 0x0101010101010101) != 0;
    }
    if (!cursor_blinks && !text_blinks) return NO_DEADLINE;
    int64_t length = blink_phase_us();
    int64_t phase = blink_phase(now_us);
    // Blinking text alone changes only on entering and leaving its hidden phase.
    int64_t next = phase + 1;
    if (!cursor_blinks)
        while (blink_hides_text(next) == blink_hides_text(next - 1)) next++;
    return next * length - blink_time_us(now_us);
}
