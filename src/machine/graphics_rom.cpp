// The graphics ROM's services, software interrupts A0h..AFh. On the PC-98 the
// program sets DS to a work area, builds a parameter block at DS:BX and raises
// the interrupt; each service reads its block (little-endian words) and draws
// on the four bit planes of the 640 x 400 screen. Here the planes are one
// array of colour numbers 0..15 (bit 0 blue, 1 red, 2 green, 3 intensity) and
// BX is always 0.
//
//   A0h GINIT    A1h GSCREEN  A2h GVIEW   A3h GCOLOR1  A5h GCLS
//   A7h GLINE    ABh GGET     ACh GPUT1   ADh GPUT2
//
// Coordinates count from the view port's top-left corner and everything is
// clipped to the view port, which GINIT sets to the whole plane. The other
// services of the range (GCOLOR2, GPSET, GCIRCLE, the paints, GROLL, GPOINT2)
// are not provided and answer "illegal function call", as every service does
// before GINIT has run.
//
// Image of a rectangle taken by GGET, in the caller's buffer:
//
//   +0  width in dots (word)   +2  height in dots (word)
//   +4  for each dot row: plane 0, 1, 2, 3, each (width + 7) / 8 bytes,
//       bit 7 of a byte the leftmost dot
//
// which is the 4 + rows x 4 planes x whole bytes that a caller sizes its buffer by.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "machine/font.h"
#include "machine/machine.h"

namespace {

constexpr uint8_t STATUS_DONE = 0;
constexpr uint8_t STATUS_ILLEGAL = 5;  // the BASIC error "illegal function call"

constexpr uint8_t USE_FOREGROUND = 0xFF;  // a colour byte naming GCOLOR1's foreground
constexpr int IMAGE_HEAD = 4;
constexpr int PLANES = 4;

struct Rect {
    int x1, y1, x2, y2;  // corners included
};

uint16_t word_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
int16_t signed_at(const uint8_t* p) { return static_cast<int16_t>(word_at(p)); }
void put_word(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// A colour byte of a block as a colour number; false when it names none.
bool resolve_colour(uint8_t byte, uint8_t* colour)
{
    if (byte == USE_FOREGROUND) byte = machine.foreground_colour;
    if (byte > 15) return false;
    *colour = byte;
    return true;
}

// Every store into the plane notes its lines (machine.graphics_written): the
// compositor compares only those with what it composed last.
void note_written(int first, int last)
{
    PlaneLines& w = machine.graphics_written;
    w.first = std::min(w.first, first);
    w.last = std::max(w.last, last);
}

// The drawing helpers take the view port by value: a copy the plane's stores
// cannot alias, so a loop of them keeps it in registers.
bool in_view(ViewPort v, int x, int y) { return x >= v.x1 && x <= v.x2 && y >= v.y1 && y <= v.y2; }

// Plots one dot given in view coordinates; dots outside the view port are dropped.
void plot(ViewPort v, int x, int y, uint8_t colour)
{
    x += v.x1;
    y += v.y1;
    if (!in_view(v, x, y)) return;
    machine.graphics[y][x] = colour;
    note_written(y, y);
}

uint8_t read_dot(ViewPort v, int x, int y)
{
    x += v.x1;
    y += v.y1;
    return in_view(v, x, y) ? machine.graphics[y][x] : 0;
}

// Bresenham from end point to end point, both set where the pattern says;
// the pattern's bit 15 belongs to the first dot and it turns once per dot.
void draw_line(int x1, int y1, int x2, int y2, uint8_t colour, uint16_t pattern)
{
    const ViewPort v = machine.view;
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    for (int dot = 0;; dot++) {
        if (pattern & (0x8000 >> (dot % 16))) plot(v, x1, y1, colour);
        if (x1 == x2 && y1 == y2) break;
        int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y1 += sy;
        }
    }
}

Rect ordered(int x1, int y1, int x2, int y2)
{
    return Rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Dots x1..x2 of plane row y in one colour, cut to the view port.
void fill_span(ViewPort v, int y, int x1, int x2, uint8_t colour)
{
    x1 = std::max(x1, v.x1);
    x2 = std::min(x2, v.x2);
    if (x1 > x2) return;
    std::memset(&machine.graphics[y][x1], colour, static_cast<size_t>(x2 - x1 + 1));
    note_written(y, y);
}

// A box row by row: its first and last rows and its two side dots in the
// outline colour, the inside in the fill colour when filled.
void draw_box(const Rect& r, uint8_t outline, bool filled, uint8_t fill)
{
    const ViewPort v = machine.view;
    int left = r.x1 + v.x1, right = r.x2 + v.x1, top = r.y1 + v.y1, bottom = r.y2 + v.y1;
    for (int y = std::max(top, v.y1); y <= std::min(bottom, v.y2); y++) {
        if (y == top || y == bottom) {
            fill_span(v, y, left, right, outline);
            continue;
        }
        if (filled) fill_span(v, y, left + 1, right - 1, fill);
        fill_span(v, y, left, left, outline);
        fill_span(v, y, right, right, outline);
    }
}

uint8_t service_init()
{
    machine.view = ViewPort{0, 0, GRAPHICS_WIDTH - 1, GRAPHICS_HEIGHT - 1};
    machine.graphics_ready = true;
    return STATUS_DONE;
}

// Only mode 3, 640 x 400 in colour, exists on this plane; there is one page,
// so the switch and page bytes change nothing.
uint8_t service_screen(const uint8_t* block)
{
    return block[0] == 3 ? STATUS_DONE : STATUS_ILLEGAL;
}

// The area and border colours are taken and not painted: the program clears
// the plane with GCLS straight after.
uint8_t service_view(const uint8_t* block)
{
    Rect r{signed_at(block), signed_at(block + 2), signed_at(block + 4), signed_at(block + 6)};
    if (r.x1 < 0 || r.y1 < 0 || r.x1 > r.x2 || r.y1 > r.y2 || r.x2 >= GRAPHICS_WIDTH ||
        r.y2 >= GRAPHICS_HEIGHT)
        return STATUS_ILLEGAL;
    machine.view = ViewPort{r.x1, r.y1, r.x2, r.y2};
    return STATUS_DONE;
}

// Byte 1 background, 2 border (there is no border to colour), 3 foreground,
// 4 palette mode (always the sixteen colours here).
uint8_t service_color(const uint8_t* block)
{
    if (block[1] > 15 || block[3] > 15) return STATUS_ILLEGAL;
    machine.background_colour = block[1];
    machine.foreground_colour = block[3];
    return STATUS_DONE;
}

uint8_t service_clear()
{
    const ViewPort& v = machine.view;
    for (int y = v.y1; y <= v.y2; y++)
        std::memset(&machine.graphics[y][v.x1], machine.background_colour, v.x2 - v.x1 + 1);
    note_written(v.y1, v.y2);
    return STATUS_DONE;
}

// Draw code 0 line, 1 box, 2 filled box. Switch 0: a solid line, a box filled
// in its outline colour; switch 1: bytes 0B and 0C hold the line's pattern (low,
// high) or the fill colour. Tiles (switch 2) are not provided.
uint8_t service_line(const uint8_t* block)
{
    int x1 = signed_at(block), y1 = signed_at(block + 2);
    int x2 = signed_at(block + 4), y2 = signed_at(block + 6);
    uint8_t colour = 0, fill = 0;
    uint8_t code = block[9], style_switch = block[0x0A];
    if (!resolve_colour(block[8], &colour) || code > 2 || style_switch > 1) return STATUS_ILLEGAL;
    uint16_t pattern = style_switch ? word_at(block + 0x0B) : 0xFFFF;
    if (!style_switch)
        fill = colour;
    else if (code != 0 && !resolve_colour(block[0x0B], &fill))
        return STATUS_ILLEGAL;

    if (code == 0)
        draw_line(x1, y1, x2, y2, colour, pattern);
    else
        draw_box(ordered(x1, y1, x2, y2), colour, code == 2, fill);
    return STATUS_DONE;
}

int image_row_bytes(int width) { return (width + 7) / 8; }
size_t image_size(int width, int height)
{
    return IMAGE_HEAD + static_cast<size_t>(image_row_bytes(width)) * PLANES * height;
}

// The image keeps a bit per dot and plane, the plane here a byte per dot: both
// services turn eight dots at a time, as eight colour numbers in one 64-bit
// word, the leftmost dot in its lowest byte.
static_assert(std::endian::native == std::endian::little);
constexpr uint64_t EACH_BYTE_BIT_0 = 0x0101010101010101;

// Whether the dots (x, y) .. (x + count - 1, y) in view coordinates all lie
// in the view port: then a row's whole bytes go without a check per dot.
bool span_in_view(ViewPort v, int x, int y, int count)
{
    return x >= 0 && v.x1 + x + count - 1 <= v.x2 && y >= 0 && v.y1 + y <= v.y2;
}

// The dots (x, y) .. (x + count - 1, y) in view coordinates, 0 for those off
// the view port; inside says they all lie in it.
uint64_t eight_dots_at(ViewPort v, int x, int y, int count, bool inside)
{
    uint64_t dots = 0;
    if (inside && count == 8)
        std::memcpy(&dots, &machine.graphics[v.y1 + y][v.x1 + x], sizeof dots);
    else
        for (int i = 0; i < count; i++) dots |= uint64_t{read_dot(v, x + i, y)} << (8 * i);
    return dots;
}

void put_eight_dots(ViewPort v, int x, int y, uint64_t dots, int count, bool inside)
{
    if (inside && count == 8) {
        std::memcpy(&machine.graphics[v.y1 + y][v.x1 + x], &dots, sizeof dots);
        note_written(v.y1 + y, v.y1 + y);
    } else
        for (int i = 0; i < count; i++) plot(v, x + i, y, static_cast<uint8_t>(dots >> (8 * i)));
}

// One plane's bits of eight dots as an image byte, the leftmost dot in bit 7.
// The multiplier moves bit 0 of byte i to bit 63 - i; no two of its partial
// products share a bit, so nothing carries.
uint8_t image_byte(uint64_t dots, int plane)
{
    uint64_t bits = (dots >> plane) & EACH_BYTE_BIT_0;
    return static_cast<uint8_t>((bits * 0x8040201008040201) >> 56);
}

// An image byte spread over eight dots: bit 7 into bit 0 of the lowest byte.
constexpr auto spread_image_byte = [] {
    std::array<uint64_t, 256> table{};
    for (int byte = 0; byte < 256; byte++)
        for (int i = 0; i < 8; i++)
            if (byte & (0x80 >> i)) table[byte] |= uint64_t{1} << (8 * i);
    return table;
}();

// A row of width dots that lies in the view port whole, into its image
// row: eight dots a step, the last step's dots past the width as 0.
void get_row(const uint8_t* dots_in, int width, uint8_t* out, int row_bytes)
{
    for (int b = 0; b < row_bytes; b++) {
        uint64_t dots = 0;
        // A whole byte's eight dots with a load the compiler makes one move.
        if (width - 8 * b >= 8)
            std::memcpy(&dots, dots_in + 8 * b, sizeof dots);
        else
            std::memcpy(&dots, dots_in + 8 * b, static_cast<size_t>(width - 8 * b));
        for (int plane = 0; plane < PLANES; plane++)
            out[plane * row_bytes + b] = image_byte(dots, plane);
    }
}

// An image row onto width dots that lie in the view port whole.
void put_row(const uint8_t* in, int row_bytes, uint8_t* dots_out, int width)
{
    for (int b = 0; b < row_bytes; b++) {
        uint64_t dots = 0;
        for (int plane = 0; plane < PLANES; plane++)
            dots |= spread_image_byte[in[plane * row_bytes + b]] << plane;
        if (width - 8 * b >= 8)
            std::memcpy(dots_out + 8 * b, &dots, sizeof dots);
        else
            std::memcpy(dots_out + 8 * b, &dots, static_cast<size_t>(width - 8 * b));
    }
}

uint8_t service_get(const uint8_t* block)
{
    const ViewPort v = machine.view;
    Rect r =
        ordered(signed_at(block), signed_at(block + 2), signed_at(block + 4), signed_at(block + 6));
    int width = r.x2 - r.x1 + 1, height = r.y2 - r.y1 + 1;
    uint16_t length = word_at(block + 0x0C);
    if (image_size(width, height) > length) return STATUS_ILLEGAL;
    uint8_t* image = machine_far_address(word_at(block + 0x0A), word_at(block + 8), length);
    if (!image) return STATUS_ILLEGAL;

    put_word(image, static_cast<uint16_t>(width));
    put_word(image + 2, static_cast<uint16_t>(height));
    int row_bytes = image_row_bytes(width);
    uint8_t* out = image + IMAGE_HEAD;
    for (int y = 0; y < height; y++, out += row_bytes * PLANES) {
        bool inside = span_in_view(v, r.x1, r.y1 + y, width);
        if (inside) {
            get_row(&machine.graphics[v.y1 + r.y1 + y][v.x1 + r.x1], width, out, row_bytes);
            continue;
        }
        for (int b = 0; b < row_bytes; b++) {
            // The last byte's bits past the width stay 0.
            uint64_t dots =
                eight_dots_at(v, r.x1 + 8 * b, r.y1 + y, std::min(8, width - 8 * b), inside);
            for (int plane = 0; plane < PLANES; plane++)
                out[plane * row_bytes + b] = image_byte(dots, plane);
        }
    }
    return STATUS_DONE;
}

// Only put mode 0 (the image replaces the dots under it) with the image's own
// colours (colour switch 0) is provided.
uint8_t service_put(const uint8_t* block)
{
    const ViewPort v = machine.view;
    int x0 = signed_at(block), y0 = signed_at(block + 2);
    uint16_t length = word_at(block + 8);
    if (block[0x0A] != 0 || block[0x0B] != 0 || length < IMAGE_HEAD) return STATUS_ILLEGAL;
    const uint8_t* image = machine_far_address(word_at(block + 6), word_at(block + 4), length);
    if (!image) return STATUS_ILLEGAL;
    int width = word_at(image), height = word_at(image + 2);
    if (image_size(width, height) > length) return STATUS_ILLEGAL;

    int row_bytes = image_row_bytes(width);
    const uint8_t* in = image + IMAGE_HEAD;
    for (int y = 0; y < height; y++, in += row_bytes * PLANES) {
        bool inside = span_in_view(v, x0, y0 + y, width);
        if (inside) {
            put_row(in, row_bytes, &machine.graphics[v.y1 + y0 + y][v.x1 + x0], width);
            note_written(v.y1 + y0 + y, v.y1 + y0 + y);
            continue;
        }
        for (int b = 0; b < row_bytes; b++) {
            uint64_t dots = 0;
            for (int plane = 0; plane < PLANES; plane++)
                dots |= spread_image_byte[in[plane * row_bytes + b]] << plane;
            put_eight_dots(v, x0 + 8 * b, y0 + y, dots, std::min(8, width - 8 * b), inside);
        }
    }
    return STATUS_DONE;
}

// A character the font lacks shows as an outlined cell, so it is never lost.
constexpr uint8_t missing_narrow[16] = {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81,
                                        0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF};
constexpr uint8_t missing_wide[32] = {
    0xFF, 0xFF, 0x80, 0x01, 0x80, 0x01, 0x80, 0x01, 0x80, 0x01, 0x80, 0x01, 0x80, 0x01, 0x80, 0x01,
    0x80, 0x01, 0x80, 0x01, 0x80, 0x01, 0x80, 0x01, 0x80, 0x01, 0x80, 0x01, 0x80, 0x01, 0xFF, 0xFF};
static_assert(sizeof missing_narrow == CELL_HEIGHT && sizeof missing_wide == 2 * CELL_HEIGHT);

// A code above FFh is a JIS X 0208 character, 16 x 16; any other a JIS X 0201
// one, 8 x 16. Colour switch 1 paints the whole cell (glyph in the foreground,
// the rest in the background); switch 0 sets only the glyph's dots.
uint8_t service_put_kanji(const uint8_t* block)
{
    const ViewPort v = machine.view;
    int x0 = signed_at(block), y0 = signed_at(block + 2);
    uint16_t code = word_at(block + 4);
    uint8_t put_mode = block[6], colour_switch = block[7], foreground = 0, background = 0;
    if (put_mode != 0 || colour_switch > 1 || !resolve_colour(block[8], &foreground) ||
        !resolve_colour(block[9], &background))
        return STATUS_ILLEGAL;

    bool wide = code > 0xFF;
    const uint8_t* glyph =
        wide ? font_glyph_wide(code) : font_glyph_narrow(static_cast<uint8_t>(code));
    if (!glyph) glyph = wide ? missing_wide : missing_narrow;
    int row_bytes = wide ? 2 : 1;
    for (int y = 0; y < CELL_HEIGHT; y++) {
        for (int x = 0; x < 8 * row_bytes; x++) {
            bool set = glyph[y * row_bytes + x / 8] & (0x80 >> (x % 8));
            if (set)
                plot(v, x0 + x, y0 + y, foreground);
            else if (colour_switch)
                plot(v, x0 + x, y0 + y, background);
        }
    }
    return STATUS_DONE;
}

}  // namespace

uint8_t graphics_rom_call(uint8_t service, uint8_t* work_area)
{
    if (service == GINIT) return service_init();
    if (!machine.graphics_ready || !work_area) return STATUS_ILLEGAL;
    switch (service) {
    case GSCREEN: return service_screen(work_area);
    case GVIEW: return service_view(work_area);
    case GCOLOR1: return service_color(work_area);
    case GCLS: return service_clear();
    case GLINE: return service_line(work_area);
    case GGET: return service_get(work_area);
    case GPUT1: return service_put(work_area);
    case GPUT2: return service_put_kanji(work_area);
    default: return STATUS_ILLEGAL;
    }
}

uint16_t machine_lend_segment(uint8_t* base, size_t size)
{
    if (!base) return 0;
    for (int i = 0; i < LENT_SEGMENTS; i++) {
        if (!machine.lent[i].base) {
            machine.lent[i] = LentBuffer{base, size};
            return static_cast<uint16_t>(i + 1);
        }
    }
    return 0;
}

void machine_return_segment(uint16_t segment)
{
    if (segment >= 1 && segment <= LENT_SEGMENTS) machine.lent[segment - 1] = LentBuffer{};
}

uint8_t* machine_far_address(uint16_t segment, uint16_t offset, size_t length)
{
    if (segment < 1 || segment > LENT_SEGMENTS) return nullptr;
    const LentBuffer& l = machine.lent[segment - 1];
    if (!l.base || offset > l.size || length > l.size - offset) return nullptr;
    return l.base + offset;
}
