// An input method's inline text, drawn by the host over the composed frame
// (the diary itself never sees it until it is committed). It looks like the
// text the console will write there, underlined as desktops underline
// composed text: the diary's own colours, so that nothing but the underline
// changes when it is committed.
#include "host/sdl/preedit.h"

#include "machine/font.h"
#include "machine/jis.h"
#include "machine/machine.h"

namespace {

void fill_cell_box(uint32_t* pixels, int x, int width, int y, uint32_t colour)
{
    for (int row = 0; row < CELL_HEIGHT; row++)
        for (int dx = 0; dx < width; dx++) pixels[(y + row) * GRAPHICS_WIDTH + x + dx] = colour;
}

// One glyph (8 or 16 dots wide) at frame pixel (x, y); a glyph the font
// lacks shows as the paper alone.
void draw_glyph(uint32_t* pixels, int x, int y, const uint8_t* glyph, int width, uint32_t ink)
{
    fill_cell_box(pixels, x, width, y, PREEDIT_PAPER);
    int bytes_per_row = width / 8;
    for (int row = 0; row < CELL_HEIGHT && glyph; row++) {
        for (int dx = 0; dx < width; dx++) {
            uint8_t bits = glyph[row * bytes_per_row + dx / 8];
            if (bits & (0x80 >> (dx % 8))) pixels[(y + row) * GRAPHICS_WIDTH + x + dx] = ink;
        }
    }
    for (int dx = 0; dx < width; dx++)
        pixels[(y + CELL_HEIGHT - 1) * GRAPHICS_WIDTH + x + dx] = ink;
}

uint32_t console_colour() { return palette_rgb[machine.text.console_attribute >> 5]; }

}  // namespace

void draw_preedit(uint32_t* pixels, const std::string& sjis, int column, int row)
{
    if (row < 1 || row > TEXT_ROWS || column < 1) return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(sjis.data());
    size_t length = sjis.size();
    uint32_t ink = console_colour();
    for (size_t i = 0; i < length;) {
        bool wide = is_sjis_lead(bytes[i]) && i + 1 < length;
        int cells = wide ? 2 : 1;
        if (column + cells - 1 > TEXT_COLUMNS) return;
        const uint8_t* glyph = wide ? font_glyph_wide(sjis_to_jis(bytes[i], bytes[i + 1]))
                                    : font_glyph_narrow(bytes[i]);
        draw_glyph(pixels, (column - 1) * CELL_WIDTH, (row - 1) * CELL_HEIGHT, glyph,
                   cells * CELL_WIDTH, ink);
        column += cells;
        i += static_cast<size_t>(cells);
    }
}
