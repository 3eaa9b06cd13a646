// STUB
#include "pc98/lio.h"
uint16_t lio_init() { return 0; }
uint16_t lio_screen(uint8_t, uint8_t, uint8_t, uint8_t) { return 0; }
uint16_t lio_color(uint8_t, uint8_t, uint8_t, uint8_t) { return 0; }
uint16_t lio_view(int16_t, int16_t, int16_t, int16_t, uint8_t, uint8_t) { return 0; }
uint16_t lio_clear() { return 0; }
uint16_t lio_line(int16_t, int16_t, int16_t, int16_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, const uint8_t*) { return 0; }
uint16_t lio_get(int16_t, int16_t, int16_t, int16_t, uint8_t*, uint16_t) { return 0; }
uint16_t lio_put(int16_t, int16_t, const uint8_t*, uint16_t, uint8_t, uint8_t, uint8_t, uint8_t) { return 0; }
uint16_t lio_put_kanji(int16_t, int16_t, uint16_t, uint8_t, uint8_t, uint8_t, uint8_t) { return 0; }
int16_t draw_graphic_text(char*, int16_t, int16_t, uint8_t, uint8_t, uint8_t) { return 0; }
void move_graphics_rect(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) {}
void lio_reset() {}
