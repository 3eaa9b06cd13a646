// Writes glyphs.bin for the page (host/web/glyph_table.h) with the
// program's own font code, from the bitmap faces installed here.
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/web/glyph_table.h"
#include "machine/font.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_glyph_table OUTPUT\n");
        return 2;
    }
    char error[512];
    if (!font_load(error, sizeof error)) {
        std::fprintf(stderr, "make_glyph_table: %s\n", error);
        return 1;
    }
    std::vector<unsigned char> table(GLYPH_TABLE_MAGIC,
                                     GLYPH_TABLE_MAGIC + sizeof GLYPH_TABLE_MAGIC);
    // Flags go straight into the table while the rows gather here, since all flags of a section
    // precede its rows.
    std::vector<unsigned char> rows;
    for (int code = 0; code < GLYPH_TABLE_NARROW; code++) {
        const uint8_t* glyph = font_glyph_narrow(static_cast<uint8_t>(code));
        table.push_back(glyph != nullptr);
        // A missing glyph still takes its zeroed rows, so that a glyph's offset follows from its
        // code alone.
        rows.insert(rows.end(), GLYPH_TABLE_NARROW_BYTES, 0);
        if (glyph)
            std::memcpy(&rows[rows.size() - GLYPH_TABLE_NARROW_BYTES], glyph,
                        GLYPH_TABLE_NARROW_BYTES);
    }
    table.insert(table.end(), rows.begin(), rows.end());
    rows.clear();
    for (int slot = 0; slot < GLYPH_TABLE_WIDE; slot++) {
        // Undoes the reader's slot formula: slot 95 is 95 / 94 = 1 and 95 % 94 = 1, so JIS 2222h.
        int j1 = 0x21 + slot / GLYPH_TABLE_JIS_SPAN, j2 = 0x21 + slot % GLYPH_TABLE_JIS_SPAN;
        const uint8_t* glyph = font_glyph_wide(static_cast<uint16_t>(j1 << 8 | j2));
        table.push_back(glyph != nullptr);
        rows.insert(rows.end(), GLYPH_TABLE_WIDE_BYTES, 0);
        if (glyph)
            std::memcpy(&rows[rows.size() - GLYPH_TABLE_WIDE_BYTES], glyph, GLYPH_TABLE_WIDE_BYTES);
    }
    table.insert(table.end(), rows.begin(), rows.end());
    // The reader accepts this exact size only, so a table of another length is not written.
    if (table.size() != GLYPH_TABLE_SIZE) return 1;
    FILE* out = std::fopen(argv[1], "wb");
    // Buffered bytes may reach the disk only at the close, so its result counts as a write failure
    // too.
    if (!out || std::fwrite(table.data(), 1, table.size(), out) != table.size() ||
        std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
