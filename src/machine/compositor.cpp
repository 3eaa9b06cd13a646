// STUB: replaced by the compositor.
#include "machine/machine.h"
const uint32_t palette_rgb[16] = {};
void compose_frame(uint32_t* pixels, int64_t) { for (int i = 0; i < GRAPHICS_WIDTH * GRAPHICS_HEIGHT; i++) pixels[i] = 0; }
int64_t next_blink_change_us(int64_t) { return NO_DEADLINE; }
