// STUB: replaced by the graphics services.
#include "machine/machine.h"
uint8_t graphics_rom_call(uint8_t, uint8_t*) { return 0; }
