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
// blinking cursor shows in every other phase.
//
// compose_frame_update keeps a shadow of the inputs that produced the frame it
// last filled (character words, attributes, the blink state, the graphics
// plane) and redraws only the cells where they differ, so writers need not
// report what they touch.
#include <cstring>

#include "machine/font.h"
#include "machine/jis.h"
#include "machine/machine.h"

// The graphics library's start-up palette: the eight full digital colours,
// grey, then the seven half-bright ones.
const uint32_t palette_rgb[16] = {
    0x000000, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0xFFFFFF,
    0x777777, 0x0000AA, 0xAA0000, 0xAA00AA, 0x00AA00, 0x00AAAA, 0xAAAA00, 0xAAAAAA,
};

namespace {

// Text colours 0..7 (attribute bits 7..5, green highest): the full colours.
constexpr uint32_t text_rgb[8] = {0x000000, 0x0000FF, 0xFF0000, 0xFF00FF,
                                  0x00FF00, 0x00FFFF, 0xFFFF00, 0xFFFFFF};

constexpr uint8_t ATTR_SHOWN = 0x01;
constexpr uint8_t ATTR_BLINK = 0x02;
constexpr uint8_t ATTR_REVERSE = 0x04;

constexpr int FRAME_PIXELS = GRAPHICS_WIDTH * GRAPHICS_HEIGHT;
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
int64_t blink_phase_us() {
    int rate = machine.text.cursor.rate & 0x1F;
    if (rate == 0) rate = 32;
    return int64_t{rate} * 2 * 10'000'000 / 564;
}

int64_t blink_phase(int64_t now_us) {
    return now_us > 0 ? now_us / blink_phase_us() : 0;
}

bool blink_hides_text(int64_t phase) {
    return phase % 4 == 3;
}

// --- cells ------------------------------------------------------------------------

bool cell_hidden(uint8_t attr, int64_t phase) {
    return !(attr & ATTR_SHOWN) || ((attr & ATTR_BLINK) && blink_hides_text(phase));
}

// The 16 dot rows of the character in the word, before reverse; blank words
// light nothing.
void glyph_dots(uint16_t word, uint8_t dots[CELL_HEIGHT]) {
    if (text_word_is_double(word)) {
        const uint8_t *glyph = font_glyph_wide(text_word_jis(word));
        int half = text_word_is_right(word) ? 1 : 0;
        const uint8_t *box = half ? wide_box_right : wide_box_left;
        for (int y = 0; y < CELL_HEIGHT; y++)
            dots[y] = glyph ? glyph[y * 2 + half] : box[y];
        return;
    }
    uint8_t code = static_cast<uint8_t>(word & 0xFF);
    if ((word >> 8) != 0 || code == 0) {
        std::memset(dots, 0, CELL_HEIGHT);
        return;
    }
    const uint8_t *glyph = font_glyph_narrow(code);
    std::memcpy(dots, glyph ? glyph : narrow_box, CELL_HEIGHT);
}

// The dots the cell lights at this blink phase and their colour.
void cell_look(int index, int64_t phase, uint8_t dots[CELL_HEIGHT], uint32_t *colour) {
    uint8_t attr = machine.text.attrs[index];
    *colour = text_rgb[attr >> 5];
    if (cell_hidden(attr, phase)) {
        std::memset(dots, 0, CELL_HEIGHT);
        return;
    }
    glyph_dots(machine.text.chars[index], dots);
    if (attr & ATTR_REVERSE)
        for (int y = 0; y < CELL_HEIGHT; y++)
            dots[y] = static_cast<uint8_t>(~dots[y]);
}

// Eight pixels of one raster line of a cell: lit dots in the text colour, the
// graphics plane elsewhere.
inline void draw_cell_line(uint32_t *out, const uint8_t *graphics, uint8_t dots, uint32_t colour) {
    if (dots == 0) {
        for (int i = 0; i < CELL_WIDTH; i++)
            out[i] = palette_rgb[graphics[i] & 15];
    } else if (dots == 0xFF) {
        for (int i = 0; i < CELL_WIDTH; i++)
            out[i] = colour;
    } else {
        for (int i = 0; i < CELL_WIDTH; i++)
            out[i] = (dots & (0x80 >> i)) ? colour : palette_rgb[graphics[i] & 15];
    }
}

void draw_cell(uint32_t *pixels, int index, int64_t phase) {
    uint8_t dots[CELL_HEIGHT];
    uint32_t colour;
    cell_look(index, phase, dots, &colour);
    int x = (index % TEXT_COLUMNS) * CELL_WIDTH;
    int top = (index / TEXT_COLUMNS) * CELL_HEIGHT;
    for (int y = 0; y < CELL_HEIGHT; y++)
        draw_cell_line(pixels + (top + y) * GRAPHICS_WIDTH + x, &machine.graphics[top + y][x],
                       dots[y], colour);
}

// --- the cursor ---------------------------------------------------------------------

// The cell the cursor inverts at this phase and its raster lines; -1 when
// nothing is drawn.
struct CursorLook {
    int index = -1;
    int top = 0, bottom = -1;
    bool operator==(const CursorLook &) const = default;
};

bool cursor_on_screen(const TextCursor &c) {
    int bottom = c.bottom < CELL_HEIGHT ? c.bottom : CELL_HEIGHT - 1;
    return c.display && c.column >= 1 && c.column <= TEXT_COLUMNS && c.row >= 1 &&
           c.row <= TEXT_ROWS && c.top <= bottom;
}

CursorLook cursor_look(int64_t phase) {
    const TextCursor &c = machine.text.cursor;
    if (!cursor_on_screen(c) || (c.blink && phase % 2 != 0)) return CursorLook{};
    int bottom = c.bottom < CELL_HEIGHT ? c.bottom : CELL_HEIGHT - 1;
    return CursorLook{(c.row - 1) * TEXT_COLUMNS + (c.column - 1), c.top, bottom};
}

void draw_cursor(uint32_t *pixels, const CursorLook &cursor) {
    if (cursor.index < 0) return;
    int x = (cursor.index % TEXT_COLUMNS) * CELL_WIDTH;
    int top = (cursor.index / TEXT_COLUMNS) * CELL_HEIGHT;
    for (int y = cursor.top; y <= cursor.bottom; y++) {
        uint32_t *out = pixels + (top + y) * GRAPHICS_WIDTH + x;
        for (int i = 0; i < CELL_WIDTH; i++)
            out[i] ^= INVERT_RGB;
    }
}

// --- the shadow of the last frame ---------------------------------------------------

struct Shadow {
    const uint32_t *frame = nullptr; // the buffer these inputs were composed into
    uint16_t chars[TEXT_CELLS];
    uint8_t attrs[TEXT_CELLS];
    bool hidden_by_blink[TEXT_CELLS];
    uint8_t graphics[GRAPHICS_HEIGHT][GRAPHICS_WIDTH];
    CursorLook cursor;
};

Shadow shadow;

bool blink_hidden_now(int index, int64_t phase) {
    return (machine.text.attrs[index] & ATTR_BLINK) && blink_hides_text(phase);
}

void remember_inputs(const uint32_t *pixels, int64_t phase, const CursorLook &cursor) {
    shadow.frame = pixels;
    std::memcpy(shadow.chars, machine.text.chars, sizeof shadow.chars);
    std::memcpy(shadow.attrs, machine.text.attrs, sizeof shadow.attrs);
    for (int i = 0; i < TEXT_CELLS; i++)
        shadow.hidden_by_blink[i] = blink_hidden_now(i, phase);
    std::memcpy(shadow.graphics, machine.graphics, sizeof shadow.graphics);
    shadow.cursor = cursor;
}

// Marks the cells whose graphics changed since the shadow, and brings the
// shadow's graphics up to date.
void mark_graphics_changes(bool dirty[TEXT_CELLS]) {
    for (int y = 0; y < GRAPHICS_HEIGHT; y++) {
        const uint8_t *now = machine.graphics[y];
        uint8_t *before = shadow.graphics[y];
        if (std::memcmp(now, before, GRAPHICS_WIDTH) == 0) continue;
        bool *row_dirty = &dirty[(y / CELL_HEIGHT) * TEXT_COLUMNS];
        for (int c = 0; c < TEXT_COLUMNS; c++) {
            int x = c * CELL_WIDTH;
            if (std::memcmp(now + x, before + x, CELL_WIDTH) != 0) row_dirty[c] = true;
        }
        std::memcpy(before, now, GRAPHICS_WIDTH);
    }
}

void mark_text_changes(bool dirty[TEXT_CELLS], int64_t phase) {
    for (int i = 0; i < TEXT_CELLS; i++) {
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

void include_cell(FrameRect *rect, int index) {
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

} // namespace

void compose_frame(uint32_t *pixels, int64_t now_us) {
    int64_t phase = blink_phase(now_us);
    for (int i = 0; i < TEXT_CELLS; i++)
        draw_cell(pixels, i, phase);
    CursorLook cursor = cursor_look(phase);
    draw_cursor(pixels, cursor);
    remember_inputs(pixels, phase, cursor);
    machine.text_dirty = false;
    machine.graphics_dirty = false;
}

FrameRect compose_frame_update(uint32_t *pixels, int64_t now_us) {
    if (pixels != shadow.frame) {
        compose_frame(pixels, now_us);
        return FrameRect{0, 0, GRAPHICS_WIDTH, GRAPHICS_HEIGHT};
    }
    int64_t phase = blink_phase(now_us);
    static bool dirty[TEXT_CELLS];
    std::memset(dirty, 0, sizeof dirty);
    mark_graphics_changes(dirty);
    mark_text_changes(dirty, phase);
    CursorLook cursor = cursor_look(phase);
    if (!(cursor == shadow.cursor)) {
        if (shadow.cursor.index >= 0) dirty[shadow.cursor.index] = true;
        if (cursor.index >= 0) dirty[cursor.index] = true;
        shadow.cursor = cursor;
    }
    FrameRect changed{};
    for (int i = 0; i < TEXT_CELLS; i++) {
        if (!dirty[i]) continue;
        draw_cell(pixels, i, phase);
        if (i == cursor.index) draw_cursor(pixels, cursor);
        include_cell(&changed, i);
    }
    machine.text_dirty = false;
    machine.graphics_dirty = false;
    return changed;
}

int64_t next_blink_change_us(int64_t now_us) {
    const TextCursor &c = machine.text.cursor;
    bool cursor_blinks = c.blink && cursor_on_screen(c);
    bool text_blinks = false;
    for (int i = 0; i < TEXT_CELLS && !text_blinks; i++) {
        uint8_t attr = machine.text.attrs[i];
        text_blinks = (attr & ATTR_SHOWN) && (attr & ATTR_BLINK);
    }
    if (!cursor_blinks && !text_blinks) return NO_DEADLINE;
    int64_t length = blink_phase_us();
    int64_t phase = blink_phase(now_us);
    // Blinking text alone changes only on entering and leaving its hidden phase.
    int64_t next = phase + 1;
    if (!cursor_blinks)
        while (blink_hides_text(next) == blink_hides_text(next - 1))
            next++;
    return next * length - (now_us > 0 ? now_us : 0);
}
