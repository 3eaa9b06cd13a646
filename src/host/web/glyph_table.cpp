// font.h in the page: the faces are the glyph table the page put beside the
// program (/site/glyphs.bin), read once.
#include "host/web/glyph_table.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "machine/font.h"

namespace {

constexpr const char* table_path = "/site/glyphs.bin";

// Empty until a read succeeds, then exactly GLYPH_TABLE_SIZE bytes; the section pointers below
// hold only in that state.
std::vector<unsigned char> table;

// The sections lie back to back: narrow flags at byte 8, narrow rows at 264, wide flags at 4360,
// wide rows at 13196.
const unsigned char* narrow_present() { return table.data() + sizeof GLYPH_TABLE_MAGIC; }
const unsigned char* narrow_rows() { return narrow_present() + GLYPH_TABLE_NARROW; }
const unsigned char* wide_present()
{
    return narrow_rows() + GLYPH_TABLE_NARROW * GLYPH_TABLE_NARROW_BYTES;
}
const unsigned char* wide_rows() { return wide_present() + GLYPH_TABLE_WIDE; }

bool read_table(const char* path, char* error, size_t error_size)
{
    // The spare byte makes a file that is too long read as more than GLYPH_TABLE_SIZE, so it is
    // refused like a short one.
    std::vector<unsigned char> bytes(GLYPH_TABLE_SIZE + 1);
    FILE* file = std::fopen(path, "rb");
    size_t got = file ? std::fread(bytes.data(), 1, bytes.size(), file) : 0;
    if (file) std::fclose(file);
    if (got != GLYPH_TABLE_SIZE ||
        std::memcmp(bytes.data(), GLYPH_TABLE_MAGIC, sizeof GLYPH_TABLE_MAGIC) != 0) {
        std::snprintf(error, error_size, "the glyph table %s is missing or damaged", path);
        return false;
    }
    bytes.resize(GLYPH_TABLE_SIZE);
    table = std::move(bytes);
    return true;
}

// Lets a glyph lookup load the table on first use; the error text is dropped, and a failed read is
// tried again at the next lookup.
bool ensure_loaded()
{
    char error[128];
    return font_loaded() || read_table(table_path, error, sizeof error);
}

}  // namespace

bool font_load(char* error, size_t error_size)
{
    return font_loaded() || read_table(table_path, error, error_size);
}

bool font_load_from(const char*, char* error, size_t error_size)
{
    return font_load(error, error_size);
}

void font_keep_unpacked_in(const char*) {}

// Glyph pointers handed out before point into the table and end with it.
void font_unload() { table.clear(); }

bool font_loaded() { return !table.empty(); }

const uint8_t* font_glyph_narrow(uint8_t code)
{
    if (!ensure_loaded() || !narrow_present()[code]) return nullptr;
    return narrow_rows() + code * GLYPH_TABLE_NARROW_BYTES;
}

const uint8_t* font_glyph_wide(uint16_t jis)
{
    int j1 = jis >> 8, j2 = jis & 0xFF;
    if (j1 < 0x21 || j1 > 0x7E || j2 < 0x21 || j2 > 0x7E) return nullptr;
    // The range check above keeps the slot within 0..8835; 3021h gives 15 x 94 + 0 = 1410.
    int slot = (j1 - 0x21) * GLYPH_TABLE_JIS_SPAN + (j2 - 0x21);
    if (!ensure_loaded() || !wide_present()[slot]) return nullptr;
    return wide_rows() + slot * GLYPH_TABLE_WIDE_BYTES;
}
