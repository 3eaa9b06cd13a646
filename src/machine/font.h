// The character generator: 8 x 16 JIS X 0201 and 16 x 16 JIS X 0208 patterns,
// read from the bitmap font once and kept as plain bit rows.
#pragma once

#include <cstddef>
#include <cstdint>

// Loads the faces; on failure writes a one-line reason (naming what to
// install) into error and returns false.
bool font_load(char* error, size_t error_size);
// The same from another directory (tests, tools); font_load reads DIARY98_FONT_DIR.
bool font_load_from(const char* dir, char* error, size_t error_size);
// A folder where the faces are kept unpacked (the window's: in the user's
// cache), for the loads that follow; empty or null: none. A face unpacked
// once is mapped from there at the next start instead of inflated again
// (640 KB, 3 ms of a start), as long as the font file it came from keeps
// its size and time.
void font_keep_unpacked_in(const char* folder);
// Closes the faces and forgets every rendered glyph.
void font_unload();
bool font_loaded();
// The glyph lookups load the faces themselves if nobody has yet (once).
// 16 rows of one byte, bit 7 the leftmost dot; null when the font lacks it.
const uint8_t* font_glyph_narrow(uint8_t code);
// 16 rows of two bytes (left half first), bit 7 the leftmost dot; null when missing.
const uint8_t* font_glyph_wide(uint16_t jis);
