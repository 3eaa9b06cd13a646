// Helpers for the graphics tests: a plane set up as the start-up sets it,
// dot reads, and comparisons against the character patterns.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/script/script.h"
#include "machine/font.h"
#include "machine/jis.h"
#include "pc98/lio.h"
#include "pc98/pc98_state.h"

inline uint8_t dot(int x, int y) { return machine.graphics[y][x]; }

// Dots of the plane in any colour but 0.
inline int lit_dots()
{
    int n = 0;
    for (auto& row : machine.graphics)
        for (uint8_t d : row) n += d != 0;
    return n;
}

// Fresh machine and program state, the services installed and an empty
// 640 x 400 plane in sixteen colours, foreground 15.
inline void start_graphics()
{
    reset_all_state();
    pc98_reset();
    ASSERT_EQ(lio_init(), 0);
    lio_screen(3, 1, 0, 1);
    lio_color(0, 0, 15, 2);
    lio_view(0, 0, 639, 399, 0, 0);
    lio_clear();
}

class GraphicsTest : public ::testing::Test {
  protected:
    void SetUp() override { start_graphics(); }
    void TearDown() override { pc98_reset(); }
};

// Text drawings are checked dot by dot against the font, so it has to be there.
inline void require_font()
{
    char error[256] = "";
    font_load(error, sizeof error);
    ASSERT_TRUE(font_loaded()) << "these checks compare against the JIS bitmap font, which did "
                                  "not load: "
                               << error;
}

// Whether the cells from (x, y) show the Shift JIS text in the font's
// patterns: glyph dots in foreground, the rest in background. Only the
// first rows dot rows are compared (a later rule may cross the last ones).
inline ::testing::AssertionResult shows_text(const std::string& sjis, int x, int y,
                                             uint8_t foreground, uint8_t background, int rows = 16)
{
    for (size_t i = 0; i < sjis.size(); i++) {
        auto b = static_cast<uint8_t>(sjis[i]);
        const uint8_t* glyph;
        int width;
        if (is_sjis_lead(b) && i + 1 < sjis.size()) {
            uint16_t jis = sjis_to_jis(b, static_cast<uint8_t>(sjis[++i]));
            glyph = font_glyph_wide(jis);
            width = 16;
        } else {
            glyph = font_glyph_narrow(b);
            width = 8;
        }
        if (!glyph) return ::testing::AssertionFailure() << "no glyph for byte " << i;
        for (int gy = 0; gy < rows; gy++) {
            for (int gx = 0; gx < width; gx++) {
                bool set = glyph[gy * (width / 8) + gx / 8] & (0x80 >> (gx % 8));
                uint8_t want = set ? foreground : background;
                if (dot(x + gx, y + gy) != want)
                    return ::testing::AssertionFailure()
                           << "dot (" << x + gx << ", " << y + gy << ") is "
                           << int(dot(x + gx, y + gy)) << ", not " << int(want);
            }
        }
        x += width;
    }
    return ::testing::AssertionSuccess();
}

// Every dot of the rectangle is one of the two colours (a character cell
// drawn in them, whatever the pattern), and at least one is the first.
inline ::testing::AssertionResult only_colours(int x1, int y1, int x2, int y2, uint8_t a, uint8_t b)
{
    bool seen_a = false;
    for (int y = y1; y <= y2; y++) {
        for (int x = x1; x <= x2; x++) {
            if (dot(x, y) != a && dot(x, y) != b)
                return ::testing::AssertionFailure()
                       << "dot (" << x << ", " << y << ") is " << int(dot(x, y));
            seen_a |= dot(x, y) == a;
        }
    }
    if (!seen_a) return ::testing::AssertionFailure() << "no dot of colour " << int(a);
    return ::testing::AssertionSuccess();
}
