// The character generator read from the shinonome faces.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/script/script.h"
#include "machine/font.h"

namespace {

int lit_dots(const uint8_t* rows, int bytes)
{
    int n = 0;
    for (int i = 0; i < bytes; i++) n += __builtin_popcount(rows[i]);
    return n;
}

// Leftmost lit column of each row that has any, top to bottom.
std::string leftmost_columns(const uint8_t* rows)
{
    std::string out;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 8; x++)
            if (rows[y] & (0x80 >> x)) {
                out += static_cast<char>('0' + x);
                break;
            }
    return out;
}

class Font : public ::testing::Test {
  protected:
    void SetUp() override
    {
        reset_all_state();
        char error[256] = "";
        ASSERT_TRUE(font_load(error, sizeof error)) << error;
    }
};

TEST_F(Font, KanjiAndAsciiGlyphsAreDistinctAndInked)
{
    const uint8_t* kanji = font_glyph_wide(0x3021);  // 亜
    const uint8_t* letter = font_glyph_narrow('A');
    const uint8_t* kana = font_glyph_narrow(0xB1);  // ｱ, half-width katakana
    ASSERT_NE(kanji, nullptr);
    ASSERT_NE(letter, nullptr);
    ASSERT_NE(kana, nullptr);
    EXPECT_GT(lit_dots(kanji, 32), 20);
    EXPECT_GT(lit_dots(letter, 16), 10);
    EXPECT_GT(lit_dots(kana, 16), 10);
    EXPECT_NE(std::memcmp(letter, kana, 16), 0);
    uint8_t kanji_left[16];
    for (int y = 0; y < 16; y++) kanji_left[y] = kanji[y * 2];
    EXPECT_NE(std::memcmp(kanji_left, letter, 16), 0);
    // Different codes give different patterns, and asking twice gives the same.
    EXPECT_NE(std::memcmp(font_glyph_wide(0x2422), kanji, 32), 0);  // ぢ
    EXPECT_EQ(font_glyph_wide(0x3021), kanji);
}

TEST_F(Font, BackslashAndTildeAreAsciiNotYenAndOverline)
{
    // A backslash runs from top left to bottom right: its leftmost dots never
    // step back. The JIS X 0201 yen sign does (its crossbars start at 0).
    std::string columns = leftmost_columns(font_glyph_narrow(0x5C));
    ASSERT_GE(columns.size(), 8u);
    for (size_t i = 1; i < columns.size(); i++) EXPECT_GE(columns[i], columns[i - 1]) << columns;
    EXPECT_LT(columns.front(), columns.back());
    // A tilde is a small wave, never a full-width bar.
    const uint8_t* tilde = font_glyph_narrow(0x7E);
    for (int y = 0; y < 16; y++) EXPECT_LT(__builtin_popcount(tilde[y]), 6) << "row " << y;
}

TEST_F(Font, CodesWithoutAGlyphGiveNull)
{
    EXPECT_EQ(font_glyph_wide(0x2D21), nullptr);  // NEC's circled digits: not JIS X 0208
    EXPECT_EQ(font_glyph_wide(0x7427), nullptr);  // past the last kanji
    EXPECT_EQ(font_glyph_wide(0x2020), nullptr);  // not a JIS code at all
    EXPECT_EQ(font_glyph_wide(0x217F), nullptr);
    EXPECT_EQ(font_glyph_narrow(0x80), nullptr);
    EXPECT_NE(font_glyph_wide(0x7426), nullptr);  // the last one there is
}

TEST_F(Font, MissingFontFileIsOneLineNamingThePackage)
{
    char error[256] = "";
    EXPECT_FALSE(font_load_from("/nonexistent/fonts", error, sizeof error));
    std::string message = error;
    EXPECT_NE(message.find("apt-get install xfonts-shinonome"), std::string::npos) << message;
    EXPECT_NE(message.find("/nonexistent/fonts/"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);
    EXPECT_FALSE(font_loaded());
    EXPECT_EQ(font_glyph_narrow('A'), nullptr);

    ASSERT_TRUE(font_load(error, sizeof error)) << error;
    EXPECT_NE(font_glyph_narrow('A'), nullptr);
}

// The three glyphs a load draws: a kanji, a letter, a half-width kana.
std::vector<uint8_t> sample_glyphs()
{
    std::vector<uint8_t> rows;
    for (const uint8_t* glyph : {font_glyph_wide(0x3021), font_glyph_narrow('A')})
        if (glyph) rows.insert(rows.end(), glyph, glyph + 16);
    if (const uint8_t* kana = font_glyph_narrow(0xB1)) rows.insert(rows.end(), kana, kana + 16);
    return rows;
}

ino_t inode_of(const std::filesystem::path& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A face unpacked once is kept in the folder named for it and mapped from
// there by the next load, drawing the same glyphs; one whose font file has
// changed since, or that was cut short, is unpacked again and kept anew.
TEST_F(Font, FacesKeptUnpackedDrawTheSameAndFollowTheirFontFiles)
{
    namespace fs = std::filesystem;
    std::vector<uint8_t> plain = sample_glyphs();
    ASSERT_EQ(plain.size(), 3u * 16);
    fs::path top = fs::temp_directory_path() / ("diary98-font-test-" + std::to_string(getpid()));
    fs::remove_all(top);
    fs::create_directories(top / "fonts");
    fs::create_directories(top / "kept");
    for (const char* name : {"shnm8x16a.pcf.gz", "shnm8x16r.pcf.gz", "shnmk16.pcf.gz"})
        fs::copy_file(fs::path(DIARY98_FONT_DIR) / name, top / "fonts" / name);
    fs::path kept = top / "kept" / "shnmk16.pcf.unpacked";
    font_keep_unpacked_in((top / "kept").c_str());
    char error[256] = "";
    auto load = [&] {
        EXPECT_TRUE(font_load_from((top / "fonts").c_str(), error, sizeof error)) << error;
        return sample_glyphs();
    };

    EXPECT_EQ(load(), plain);  // unpacked, and kept
    ino_t first = inode_of(kept);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator(top / "kept"), fs::directory_iterator()), 3);

    EXPECT_EQ(load(), plain);  // mapped from where it is kept
    EXPECT_EQ(inode_of(kept), first);

    fs::last_write_time(top / "fonts" / "shnmk16.pcf.gz",
                        fs::last_write_time(top / "fonts" / "shnmk16.pcf.gz") -
                            std::chrono::hours(1));
    EXPECT_EQ(load(), plain);  // the font file changed: unpacked again
    ino_t renewed = inode_of(kept);
    EXPECT_NE(renewed, first);

    fs::resize_file(kept, fs::file_size(kept) / 2);
    EXPECT_EQ(load(), plain);  // cut short: unpacked again
    EXPECT_NE(inode_of(kept), renewed);
    EXPECT_GT(fs::file_size(kept), 600'000u);

    font_keep_unpacked_in(nullptr);
    fs::remove_all(top);
}

}  // namespace
