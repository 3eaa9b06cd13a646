// STUB: replaced by the character generator.
#include "machine/font.h"
bool font_load(char*, size_t) { return true; }
bool font_loaded() { return false; }
const uint8_t* font_glyph_narrow(uint8_t) { return nullptr; }
const uint8_t* font_glyph_wide(uint16_t) { return nullptr; }
