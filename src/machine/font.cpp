// The character generator. The PC-98 keeps its character patterns in a ROM:
// 8 x 16 dots for the single-byte codes and 16 x 16 for JIS X 0208. Ours come
// from the shinonome bitmap fonts, read through FreeType:
//
//     shnm8x16a.pcf.gz   ISO8859-1      ASCII 20h..7Eh (a backslash, a tilde)
//     shnm8x16r.pcf.gz   JISX0201.1976  every other byte, half-width katakana
//     shnmk16.pcf.gz     JISX0208.1983  the double-byte characters, by JIS code
//
// The 8 x 16 face of JIS X 0201 has a yen sign at 5Ch and an overline at 7Eh;
// the ASCII face supplies those two and the rest of 20h..7Eh so that text
// typed on a modern keyboard shows what was typed.
//
// The faces are opened by font_load(); a glyph is rendered into a plain bit-row
// cache the first time it is asked for, so start-up costs three file opens and
// nothing per glyph until the first frame needs it. The files are gzip'd, and
// unpacked into memory they are kept, where a folder is named for it, as
//
//     "diary98 unpacked face 1\n"   24 bytes
//     the font file's device, inode, size and modification time in ns, the
//     unpacked face's size (5 x 8 bytes, little end), then the unpacked face
//
// so that a later start maps the face instead of inflating it.
#include "machine/font.h"

#include "i18n/i18n.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_GZIP_H

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* install_hint = "apt-get install xfonts-shinonome";

// The faces and the registry each must declare, so that a renamed or
// swapped file is caught at start-up rather than drawing the wrong script.
enum FaceRole { FACE_ASCII, FACE_KANA, FACE_KANJI, FACE_COUNT };
struct FaceFile {
    const char* name;
    const char* registry;
    int width;
};
constexpr FaceFile face_files[FACE_COUNT] = {
    {"shnm8x16a.pcf.gz", "ISO8859", 8},
    {"shnm8x16r.pcf.gz", "JISX0201", 8},
    {"shnmk16.pcf.gz", "JISX0208", 16},
};

constexpr int GLYPH_ROWS = 16;
constexpr int JIS_SPAN = 94;  // 21h..7Eh in each byte
constexpr int WIDE_CODES = JIS_SPAN * JIS_SPAN;

enum GlyphState : uint8_t { GLYPH_UNKNOWN, GLYPH_PRESENT, GLYPH_MISSING };

// A face kept unpacked: its file's head.
constexpr char unpacked_magic[] = "diary98 unpacked face 1\n";
constexpr size_t unpacked_magic_size = sizeof unpacked_magic - 1;
static_assert(unpacked_magic_size == 24);
constexpr size_t unpacked_head_size = unpacked_magic_size + 5 * 8;

// A kept face mapped into memory.
struct MappedFace {
    void* base = nullptr;
    size_t size = 0;
};

struct FontState {
    FT_Library library = nullptr;
    FT_Face faces[FACE_COUNT] = {};
    std::vector<uint8_t> files[FACE_COUNT];  // the unpacked font files the faces read
    MappedFace mapped[FACE_COUNT];           // or the kept ones they read instead
    std::string unpacked_folder;             // where faces are kept unpacked; empty: nowhere
    bool loaded = false;
    bool tried = false;  // a lazy load is attempted once, not on every glyph
    GlyphState narrow_state[256] = {};
    uint8_t narrow_rows[256][GLYPH_ROWS] = {};
    GlyphState wide_state[WIDE_CODES] = {};
    uint8_t wide_rows[WIDE_CODES][GLYPH_ROWS * 2] = {};
};
static_assert(sizeof(FontState::wide_rows[0]) == 32);

FontState font;

void close_faces()
{
    for (FT_Face& face : font.faces) {
        if (face) FT_Done_Face(face);
        face = nullptr;
    }
    if (font.library) FT_Done_FreeType(font.library);
    font.library = nullptr;
    for (std::vector<uint8_t>& file : font.files) std::vector<uint8_t>().swap(file);
    for (MappedFace& m : font.mapped) {
        if (m.base) munmap(m.base, m.size);
        m = MappedFace{};
    }
}

bool read_file(const char* path, std::vector<uint8_t>* bytes)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    bytes->clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// A gzip stream cannot seek backwards without inflating again from its start,
// and a PCF face seeks to every glyph it loads: unpacked once into memory, the
// 16 x 16 face renders a glyph in microseconds instead of a millisecond.
void* memory_alloc(FT_Memory, long size) { return std::malloc(static_cast<size_t>(size)); }
void memory_free(FT_Memory, void* block) { std::free(block); }
void* memory_realloc(FT_Memory, long, long size, void* block)
{
    return std::realloc(block, static_cast<size_t>(size));
}
FT_MemoryRec_ inflate_memory = {nullptr, memory_alloc, memory_free, memory_realloc};

bool unpack_gzip(const std::vector<uint8_t>& packed, std::vector<uint8_t>* bytes)
{
    constexpr size_t largest_font = 16 << 20;
    if (packed.size() < 18) return false;
    const uint8_t* tail = packed.data() + packed.size() - 4;  // ISIZE: the unpacked length
    size_t size = tail[0] | tail[1] << 8 | tail[2] << 16 | static_cast<size_t>(tail[3]) << 24;
    if (size == 0 || size > largest_font) return false;
    bytes->resize(size);
    FT_ULong length = size;
    if (FT_Gzip_Uncompress(&inflate_memory, bytes->data(), &length, packed.data(), packed.size()) !=
            0 ||
        length != size)
        return false;
    return true;
}

// --- faces kept unpacked ---------------------------------------------------------

void put_u64(uint8_t* at, uint64_t value)
{
    for (int i = 0; i < 8; i++) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The head a face unpacked from the font file at path gets: the file (its
// device and inode) with its size and time stand for the face it holds.
bool unpacked_head(const char* path, uint64_t unpacked_size, uint8_t head[unpacked_head_size])
{
    struct stat st {};
    if (stat(path, &st) != 0) return false;
    std::memcpy(head, unpacked_magic, unpacked_magic_size);
    const uint64_t fields[5] = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                                static_cast<uint64_t>(st.st_size),
                                static_cast<uint64_t>(st.st_mtim.tv_sec) * 1'000'000'000u +
                                    static_cast<uint64_t>(st.st_mtim.tv_nsec),
                                unpacked_size};
    for (int i = 0; i < 5; i++) put_u64(head + unpacked_magic_size + 8 * i, fields[i]);
    return true;
}

// shnmk16.pcf.gz is kept as shnmk16.pcf.unpacked.
std::string kept_path(const FaceFile& file)
{
    std::string name = file.name;
    return font.unpacked_folder + "/" + name.substr(0, name.rfind(".gz")) + ".unpacked";
}

// Maps the face kept unpacked for the font file at path; false when none is
// kept, or it was unpacked from another file or is cut short.
bool map_kept_face(const char* path, const FaceFile& file, int role)
{
    if (font.unpacked_folder.empty()) return false;
    int fd = open(kept_path(file).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    void* base = MAP_FAILED;
    if (fstat(fd, &st) == 0 && static_cast<size_t>(st.st_size) > unpacked_head_size)
        base = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (base == MAP_FAILED) return false;
    size_t size = static_cast<size_t>(st.st_size);
    const auto* kept = static_cast<const uint8_t*>(base);
    uint8_t head[unpacked_head_size];
    if (!unpacked_head(path, size - unpacked_head_size, head) ||
        std::memcmp(head, kept, unpacked_head_size) != 0) {
        munmap(base, size);
        return false;
    }
    font.mapped[role] = MappedFace{base, size};
    return true;
}

// Keeps an unpacked face for the next start; whatever fails, it is only not kept.
void keep_unpacked_face(const char* path, const FaceFile& file, const std::vector<uint8_t>& face)
{
    uint8_t head[unpacked_head_size];
    if (font.unpacked_folder.empty() || !unpacked_head(path, face.size(), head)) return;
    std::string kept = kept_path(file), unfinished = kept + ".XXXXXX";
    int fd = mkstemp(unfinished.data());
    if (fd < 0) return;
    bool written = write(fd, head, sizeof head) == static_cast<ssize_t>(sizeof head) &&
                   write(fd, face.data(), face.size()) == static_cast<ssize_t>(face.size());
    if (close(fd) != 0) written = false;
    if (!written || rename(unfinished.c_str(), kept.c_str()) != 0) unlink(unfinished.c_str());
}

// The face's bytes: mapped from where it is kept, else read and unpacked
// (and kept).
bool face_bytes(const char* path, const FaceFile& file, int role, const uint8_t** bytes,
                size_t* size)
{
    if (map_kept_face(path, file, role)) {
        *bytes = static_cast<const uint8_t*>(font.mapped[role].base) + unpacked_head_size;
        *size = font.mapped[role].size - unpacked_head_size;
        return true;
    }
    std::vector<uint8_t> packed;
    if (!read_file(path, &packed) || !unpack_gzip(packed, &font.files[role])) return false;
    keep_unpacked_face(path, file, font.files[role]);
    *bytes = font.files[role].data();
    *size = font.files[role].size();
    return true;
}

bool registry_matches(FT_Face face, const char* expected)
{
    const char* encoding = nullptr;
    const char* registry = nullptr;
    if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) != 0 || !registry) return false;
    return std::strncmp(registry, expected, std::strlen(expected)) == 0;
}

// Opens one face with its one bitmap strike and its charmap, which maps the
// font's own code (JIS or the byte) to a glyph.
bool open_face(const char* dir, const FaceFile& file, int role, char* error, size_t error_size)
{
    char path[1024];
    std::snprintf(path, sizeof path, "%s/%s", dir, file.name);
    FT_Face* face = &font.faces[role];
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    if (!face_bytes(path, file, role, &bytes, &size) ||
        FT_New_Memory_Face(font.library, bytes, static_cast<FT_Long>(size), 0, face) != 0) {
        std::snprintf(error, error_size, _("cannot read the font %s: %s"), path, install_hint);
        *face = nullptr;
        return false;
    }
    bool usable = registry_matches(*face, file.registry) && (*face)->num_fixed_sizes > 0 &&
                  (*face)->num_charmaps > 0 && FT_Select_Size(*face, 0) == 0 &&
                  FT_Set_Charmap(*face, (*face)->charmaps[0]) == 0;
    if (!usable) {
        std::snprintf(error, error_size, _("the font %s is not a %s bitmap face: %s"), path,
                      file.registry, install_hint);
        return false;
    }
    return true;
}

// Renders the glyph for code into rows (16 rows of width / 8 bytes, bit 7
// leftmost), placed on the face's baseline; false when the face lacks it.
bool render_glyph(FT_Face face, FT_ULong code, int width, uint8_t* rows)
{
    FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return false;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return false;
    int bytes_per_row = width / 8;
    std::memset(rows, 0, static_cast<size_t>(GLYPH_ROWS * bytes_per_row));
    int top = static_cast<int>(face->size->metrics.ascender >> 6) - face->glyph->bitmap_top;
    int left = face->glyph->bitmap_left;
    for (int y = 0; y < static_cast<int>(bitmap.rows); y++) {
        int row = top + y;
        if (row < 0 || row >= GLYPH_ROWS) continue;
        const uint8_t* source = bitmap.buffer + y * bitmap.pitch;
        for (int x = 0; x < static_cast<int>(bitmap.width); x++) {
            int column = left + x;
            if (column < 0 || column >= width || !(source[x / 8] & (0x80 >> (x % 8)))) continue;
            rows[row * bytes_per_row + column / 8] |= static_cast<uint8_t>(0x80 >> (column % 8));
        }
    }
    return true;
}

bool ensure_loaded()
{
    if (font.loaded) return true;
    if (font.tried) return false;
    char ignored[256];
    return font_load(ignored, sizeof ignored);
}

}  // namespace

bool font_load_from(const char* dir, char* error, size_t error_size)
{
    font_unload();
    font.tried = true;
    if (FT_Init_FreeType(&font.library) != 0) {
        std::snprintf(error, error_size, "%s", _("cannot start FreeType to read the fonts"));
        font.library = nullptr;
        return false;
    }
    for (int role = 0; role < FACE_COUNT; role++) {
        if (!open_face(dir, face_files[role], role, error, error_size)) {
            close_faces();
            return false;
        }
    }
    font.loaded = true;
    return true;
}

bool font_load(char* error, size_t error_size)
{
    if (font.loaded) return true;
    return font_load_from(DIARY98_FONT_DIR, error, error_size);
}

void font_unload()
{
    close_faces();
    font.loaded = false;
    font.tried = false;
    std::memset(font.narrow_state, GLYPH_UNKNOWN, sizeof font.narrow_state);
    std::memset(font.wide_state, GLYPH_UNKNOWN, sizeof font.wide_state);
}

bool font_loaded() { return font.loaded; }

void font_keep_unpacked_in(const char* folder) { font.unpacked_folder = folder ? folder : ""; }

const uint8_t* font_glyph_narrow(uint8_t code)
{
    if (font.narrow_state[code] == GLYPH_UNKNOWN) {
        if (!ensure_loaded()) return nullptr;
        FT_Face face =
            code >= 0x20 && code <= 0x7E ? font.faces[FACE_ASCII] : font.faces[FACE_KANA];
        bool present = render_glyph(face, code, 8, font.narrow_rows[code]);
        font.narrow_state[code] = present ? GLYPH_PRESENT : GLYPH_MISSING;
    }
    return font.narrow_state[code] == GLYPH_PRESENT ? font.narrow_rows[code] : nullptr;
}

const uint8_t* font_glyph_wide(uint16_t jis)
{
    int j1 = jis >> 8, j2 = jis & 0xFF;
    if (j1 < 0x21 || j1 > 0x7E || j2 < 0x21 || j2 > 0x7E) return nullptr;
    int slot = (j1 - 0x21) * JIS_SPAN + (j2 - 0x21);
    if (font.wide_state[slot] == GLYPH_UNKNOWN) {
        if (!ensure_loaded()) return nullptr;
        bool present = render_glyph(font.faces[FACE_KANJI], jis, 16, font.wide_rows[slot]);
        font.wide_state[slot] = present ? GLYPH_PRESENT : GLYPH_MISSING;
    }
    return font.wide_state[slot] == GLYPH_PRESENT ? font.wide_rows[slot] : nullptr;
}
