// The graphics ROM wrappers: each fills its service's parameter block at the
// start of the work area, calls the service and passes its status byte back.
#pragma once

#include <cstdint>

// Start-up: the work area and vector save blocks from DOS, the services made
// callable, GINIT. 0 when done; the DOS error code when memory was refused
// (then the services must not be called).
uint16_t lio_init();
uint16_t lio_screen(uint8_t mode, uint8_t screen_switch, uint8_t active_page, uint8_t display_page);
uint16_t lio_color(uint8_t background, uint8_t border, uint8_t foreground, uint8_t palette_mode);
uint16_t lio_view(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t area_colour,
                  uint8_t border_colour);
uint16_t lio_clear();
// Draw code 0: a line with the 16-dot style in bytes 0B (low) and 0C (high).
// Draw code 2: a filled box, fill colour in byte 0B, outline in colour.
uint16_t lio_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, uint8_t draw_code,
                  uint8_t style_switch, uint8_t byte_0b, uint8_t byte_0c, uint8_t tile_length,
                  const uint8_t* tile);
uint16_t lio_get(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* buffer, uint16_t length);
uint16_t lio_put(int16_t x, int16_t y, const uint8_t* buffer, uint16_t length, uint8_t put_mode,
                 uint8_t colour_switch, uint8_t foreground, uint8_t background);
uint16_t lio_put_kanji(int16_t x, int16_t y, uint16_t code, uint8_t put_mode, uint8_t colour_switch,
                       uint8_t foreground, uint8_t background);
// Draws a Shift JIS text, converting its double-byte characters to JIS in
// place: pass a writable copy. 0, or 1 for a placement above 3.
int16_t draw_graphic_text(char* text, int16_t x, int16_t y, uint8_t foreground, uint8_t background,
                          uint8_t placement);
// Moves a rectangle (corners included) through a get and a put.
void move_graphics_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t destination_x,
                        int16_t destination_y);
