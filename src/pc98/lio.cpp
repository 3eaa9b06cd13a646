// The graphics ROM (LIO) wrappers. Each wrapper writes its service's parameter
// block at offset 0 of a 5120-byte work area that lio_init takes from DOS,
// calls the service with that area as DS (BX = 0) and passes back the status
// byte the service leaves in AH. Blocks overwrite one another; a byte a
// wrapper does not write keeps what the previous call left there.
//
//   GLINE block (A7h), 18 bytes:
//   +0 x1  +2 y1  +4 x2  +6 y2  +8 colour  +9 draw code  +A switch
//   +B style low / fill  +C style high  +D tile length  +E tile offset  +10 tile segment
//
// Coordinates reach the services as given: the diary sets no view origin or
// scale of its own.
#include "pc98/lio.h"

#include <cstdlib>

#include "machine/jis.h"
#include "machine/machine.h"
#include "pc98/pc98_state.h"

namespace {

constexpr unsigned WORK_AREA_PARAGRAPHS = 0x140;  // 5120 bytes
constexpr unsigned VECTOR_SAVE_PARAGRAPHS = 7;    // 112 bytes, the first 64 for A0h..AFh
constexpr uint16_t DOS_NOT_ENOUGH_MEMORY = 8;     // what DOS function 48h answers on refusal
constexpr uint16_t STATUS_NOT_INSTALLED = 5;      // as the ROM answers a call it cannot serve

// The vector save block (pc98.lio_vector_save): on the PC-98, lio_init copies
// the vectors A0h..AFh into it, points them at the ROM's entry table
// (F990:0006, one 4-byte entry per service) and points vector C5h at an IRET
// byte of the program's own, keeping the old C5h in two words; the vectors
// must be put back before the program's memory is reused. Here the services
// are reached by graphics_rom_call and no vector changes, so nothing is copied
// and nothing waits to be restored: the block is still taken, so that the
// start-up asks DOS for the same memory and fails the same way when there is
// too little.

void put8(int offset, uint8_t v) { pc98.lio_work_area[offset] = v; }
void put16(int offset, int v)
{
    pc98.lio_work_area[offset] = static_cast<uint8_t>(v);
    pc98.lio_work_area[offset + 1] = static_cast<uint8_t>(v >> 8);
}

uint16_t call(GraphicsService service)
{
    if (!pc98.lio_services_installed) return STATUS_NOT_INSTALLED;
    return graphics_rom_call(service, pc98.lio_work_area);
}

// The four corner words that open the GLINE and GGET blocks.
void put_corners(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    put16(0, x1);
    put16(2, y1);
    put16(4, x2);
    put16(6, y2);
}

}  // namespace

uint16_t lio_init()
{
    uint16_t result = DOS_NOT_ENOUGH_MEMORY;
    pc98.lio_work_area = static_cast<uint8_t*>(dos_alloc_paragraphs(WORK_AREA_PARAGRAPHS));
    if (pc98.lio_work_area) {
        pc98.lio_vector_save = static_cast<uint8_t*>(dos_alloc_paragraphs(VECTOR_SAVE_PARAGRAPHS));
        if (pc98.lio_vector_save) {
            pc98.lio_services_installed = true;
            result = call(GINIT);
        }
    }
    return result;
}

uint16_t lio_screen(uint8_t mode, uint8_t screen_switch, uint8_t active_page, uint8_t display_page)
{
    if (!pc98.lio_services_installed) return STATUS_NOT_INSTALLED;
    put8(0, mode);
    put8(1, screen_switch);
    put8(2, active_page);
    put8(3, display_page);
    return call(GSCREEN);
}

uint16_t lio_color(uint8_t background, uint8_t border, uint8_t foreground, uint8_t palette_mode)
{
    if (!pc98.lio_services_installed) return STATUS_NOT_INSTALLED;
    put8(1, background);
    put8(2, border);
    put8(3, foreground);
    put8(4, palette_mode);
    return call(GCOLOR1);
}

uint16_t lio_view(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t area_colour,
                  uint8_t border_colour)
{
    if (!pc98.lio_services_installed) return STATUS_NOT_INSTALLED;
    put16(0, x1);
    put16(2, y1);
    put16(4, x2);
    put16(6, y2);
    put8(8, area_colour);
    put8(9, border_colour);
    return call(GVIEW);
}

uint16_t lio_clear() { return call(GCLS); }

uint16_t lio_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, uint8_t draw_code,
                  uint8_t style_switch, uint8_t byte_0b, uint8_t byte_0c, uint8_t tile_length,
                  const uint8_t* tile)
{
    if (!pc98.lio_services_installed) return STATUS_NOT_INSTALLED;
    // The ROM only reads the tile.
    uint16_t tile_segment = machine_lend_segment(const_cast<uint8_t*>(tile), tile_length);
    put_corners(x1, y1, x2, y2);
    put8(8, colour);
    put8(9, draw_code);
    put8(0x0A, style_switch);
    put8(0x0B, byte_0b);
    put8(0x0C, byte_0c);
    put8(0x0D, tile_length);
    put16(0x0E, 0);
    put16(0x10, tile_segment);
    uint16_t status = call(GLINE);
    machine_return_segment(tile_segment);
    return status;
}

uint16_t lio_get(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* buffer, uint16_t length)
{
    if (!pc98.lio_services_installed) return STATUS_NOT_INSTALLED;
    uint16_t segment = machine_lend_segment(buffer, length);
    put_corners(x1, y1, x2, y2);
    put16(8, 0);
    put16(0x0A, segment);
    put16(0x0C, length);
    uint16_t status = call(GGET);
    machine_return_segment(segment);
    return status;
}

uint16_t lio_put(int16_t x, int16_t y, const uint8_t* buffer, uint16_t length, uint8_t put_mode,
                 uint8_t colour_switch, uint8_t foreground, uint8_t background)
{
    if (!pc98.lio_services_installed) return STATUS_NOT_INSTALLED;
    // The ROM only reads the image.
    uint16_t segment = machine_lend_segment(const_cast<uint8_t*>(buffer), length);
    put16(0, x);
    put16(2, y);
    put16(4, 0);
    put16(6, segment);
    put16(8, length);
    put8(0x0A, put_mode);
    put8(0x0B, colour_switch);
    put8(0x0C, foreground);
    put8(0x0D, background);
    uint16_t status = call(GPUT1);
    machine_return_segment(segment);
    return status;
}

uint16_t lio_put_kanji(int16_t x, int16_t y, uint16_t code, uint8_t put_mode, uint8_t colour_switch,
                       uint8_t foreground, uint8_t background)
{
    if (!pc98.lio_services_installed) return STATUS_NOT_INSTALLED;
    put16(0, x);
    put16(2, y);
    put16(4, code);
    put8(6, put_mode);
    put8(7, colour_switch);
    put8(8, foreground);
    put8(9, background);
    return call(GPUT2);
}

int16_t draw_graphic_text(char* text, int16_t x, int16_t y, uint8_t foreground, uint8_t background,
                          uint8_t placement)
{
    if (placement > 3) return 1;
    if (placement & 1) x = static_cast<int16_t>(x * CELL_WIDTH);
    if (placement & 2) {
        y = static_cast<int16_t>(y * CELL_HEIGHT - 1);
        if (y < 0) y = 1;
    }
    auto* p = reinterpret_cast<uint8_t*>(text);
    while (*p) {
        if (is_sjis_lead(p[0])) {
            if (!p[1]) break;  // a lone lead byte at the end is not a character
            uint16_t jis = sjis_to_jis(p[0], p[1]);
            p[0] = static_cast<uint8_t>(jis);
            p[1] = static_cast<uint8_t>(jis >> 8);
            lio_put_kanji(x, y, jis, 0, 1, foreground, background);
            x = static_cast<int16_t>(x + 2 * CELL_WIDTH);
            p += 2;
        } else {
            lio_put_kanji(x, y, *p, 0, 1, foreground, background);
            x = static_cast<int16_t>(x + CELL_WIDTH);
            p++;
        }
    }
    return 0;
}

void move_graphics_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t destination_x,
                        int16_t destination_y)
{
    // Four colour planes of whole bytes per dot row and the image's 4-byte head.
    auto bytes_per_row = static_cast<int16_t>(static_cast<int16_t>(x2 - x1 + 8) / 8);
    auto rows = static_cast<int16_t>(y2 - y1 + 1);
    auto size = static_cast<uint16_t>(bytes_per_row * rows * 4 + 4);
    auto* buffer = static_cast<uint8_t*>(std::malloc(size));
    if (!buffer) dos_exit(1);
    lio_get(x1, y1, x2, y2, buffer, size);
    lio_put(destination_x, destination_y, buffer, size, 0, 0, 0, 0);
    std::free(buffer);
}
