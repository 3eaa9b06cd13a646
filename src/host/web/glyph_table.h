// The glyph table the page loads (glyphs.bin): every glyph of the character
// generator as the native font code renders it (make_glyph_table.cpp), so the
// page draws with the same dots without a font renderer of its own.
//
//   8 bytes   GLYPH_TABLE_MAGIC
//   256       narrow present (0 or 1) by code, then 256 x 16 rows
//   8836      wide present by JIS slot ((j1 - 21h) x 94 + j2 - 21h), then 8836 x 32 rows
#pragma once

#include <cstddef>

constexpr char GLYPH_TABLE_MAGIC[8] = {'D', '9', '8', 'G', 'L', 'Y', 'P', '1'};
constexpr int GLYPH_TABLE_NARROW = 256, GLYPH_TABLE_NARROW_BYTES = 16;
constexpr int GLYPH_TABLE_JIS_SPAN = 94;
constexpr int GLYPH_TABLE_WIDE = GLYPH_TABLE_JIS_SPAN * GLYPH_TABLE_JIS_SPAN;
constexpr int GLYPH_TABLE_WIDE_BYTES = 32;
constexpr size_t GLYPH_TABLE_SIZE = sizeof GLYPH_TABLE_MAGIC +
                                    GLYPH_TABLE_NARROW * (1 + GLYPH_TABLE_NARROW_BYTES) +
                                    GLYPH_TABLE_WIDE * (1 + GLYPH_TABLE_WIDE_BYTES);
