// The window host's own pieces that need no display: the PC to PC-98 key
// table, text conversion for the console, where the frame sits and how an
// input method's composition is drawn over it.
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "host/script/script.h"
#include "host/sdl/composition.h"
#include "host/sdl/frame_view.h"
#include "host/sdl/keymap.h"
#include "host/sdl/sjis_text.h"
#include "machine/font.h"
#include "machine/machine.h"

namespace {

TEST(KeyTable, PcKeysTakeThePc98KeysOfTheSameDuty)
{
    struct Case {
        SDL_Scancode pc;
        int pc98;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, SCAN_ESC},
        {SDL_SCANCODE_BACKSPACE, SCAN_BS},
        {SDL_SCANCODE_TAB, SCAN_TAB},
        {SDL_SCANCODE_RETURN, SCAN_RETURN},
        {SDL_SCANCODE_KP_ENTER, SCAN_RETURN},
        {SDL_SCANCODE_SPACE, SCAN_SPACE},
        {SDL_SCANCODE_UP, SCAN_UP},
        {SDL_SCANCODE_DOWN, SCAN_DOWN},
        {SDL_SCANCODE_LEFT, SCAN_LEFT},
        {SDL_SCANCODE_RIGHT, SCAN_RIGHT},
        {SDL_SCANCODE_INSERT, SCAN_INS},
        {SDL_SCANCODE_DELETE, SCAN_DEL},
        {SDL_SCANCODE_PAGEDOWN, SCAN_ROLL_UP},
        {SDL_SCANCODE_PAGEUP, SCAN_ROLL_DOWN},
        {SDL_SCANCODE_HOME, SCAN_HOME_CLR},
        {SDL_SCANCODE_END, SCAN_HELP},
        {SDL_SCANCODE_PAUSE, SCAN_STOP},
        {SDL_SCANCODE_PRINTSCREEN, SCAN_COPY},
        {SDL_SCANCODE_F1, SCAN_F1},
        {SDL_SCANCODE_F10, SCAN_F10},
        {SDL_SCANCODE_LSHIFT, SCAN_SHIFT},
        {SDL_SCANCODE_RSHIFT, SCAN_SHIFT},
        {SDL_SCANCODE_LCTRL, SCAN_CTRL},
        {SDL_SCANCODE_RCTRL, SCAN_CTRL},
        {SDL_SCANCODE_LALT, SCAN_GRPH},
        {SDL_SCANCODE_RALT, SCAN_GRPH},
        {SDL_SCANCODE_CAPSLOCK, SCAN_CAPS},
        {SDL_SCANCODE_INTERNATIONAL2, SCAN_KANA},
        {SDL_SCANCODE_INTERNATIONAL4, SCAN_XFER},
        {SDL_SCANCODE_INTERNATIONAL5, SCAN_NFER},
        // Keys the PC-98 lacks reach nothing.
        {SDL_SCANCODE_GRAVE, NO_PC98_KEY},
        {SDL_SCANCODE_LGUI, NO_PC98_KEY},
        {SDL_SCANCODE_NUMLOCKCLEAR, NO_PC98_KEY},
        {SDL_SCANCODE_UNKNOWN, NO_PC98_KEY},
        {SDL_NUM_SCANCODES, NO_PC98_KEY},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pc98_scan_of(c.pc), c.pc98) << SDL_GetScancodeName(c.pc) << " (" << c.pc << ")";
}

// By position on a JIS board: what the PC-98 key under a PC key types is the
// legend of that PC key.
TEST(KeyTable, TypingKeysMatchTheJisLegendOfTheirPlace)
{
    reset_all_state();
    struct Case {
        SDL_Scancode pc;
        char legend;
    };
    const Case cases[] = {
        {SDL_SCANCODE_1, '1'},
        {SDL_SCANCODE_0, '0'},
        {SDL_SCANCODE_MINUS, '-'},
        {SDL_SCANCODE_EQUALS, '^'},
        {SDL_SCANCODE_INTERNATIONAL3, '\\'},
        {SDL_SCANCODE_Q, 'q'},
        {SDL_SCANCODE_P, 'p'},
        {SDL_SCANCODE_LEFTBRACKET, '@'},
        {SDL_SCANCODE_RIGHTBRACKET, '['},
        {SDL_SCANCODE_A, 'a'},
        {SDL_SCANCODE_L, 'l'},
        {SDL_SCANCODE_SEMICOLON, ';'},
        {SDL_SCANCODE_APOSTROPHE, ':'},
        {SDL_SCANCODE_BACKSLASH, ']'},
        {SDL_SCANCODE_NONUSHASH, ']'},
        {SDL_SCANCODE_Z, 'z'},
        {SDL_SCANCODE_M, 'm'},
        {SDL_SCANCODE_COMMA, ','},
        {SDL_SCANCODE_PERIOD, '.'},
        {SDL_SCANCODE_SLASH, '/'},
        {SDL_SCANCODE_INTERNATIONAL1, '_'},
        {SDL_SCANCODE_KP_MINUS, '-'},
        {SDL_SCANCODE_KP_DIVIDE, '/'},
        {SDL_SCANCODE_KP_MULTIPLY, '*'},
        {SDL_SCANCODE_KP_PLUS, '+'},
        {SDL_SCANCODE_KP_7, '7'},
        {SDL_SCANCODE_KP_5, '5'},
        {SDL_SCANCODE_KP_3, '3'},
        {SDL_SCANCODE_KP_0, '0'},
        {SDL_SCANCODE_KP_EQUALS, '='},
        {SDL_SCANCODE_KP_COMMA, ','},
        {SDL_SCANCODE_KP_PERIOD, '.'},
    };
    for (const Case& c : cases) {
        int scan = pc98_scan_of(c.pc);
        ASSERT_NE(scan, NO_PC98_KEY) << SDL_GetScancodeName(c.pc);
        EXPECT_EQ(keyboard_key_code(static_cast<uint8_t>(scan)) & 0xFF, c.legend)
            << SDL_GetScancodeName(c.pc);
    }
}

// Two PC keys share a PC-98 key only where the PC has a key twice (or two
// places for the same JIS key); any other sharing is a slip in the table.
TEST(KeyTable, OnlyTwinKeysShareAPc98Key)
{
    std::map<int, int> pc_keys_per_pc98;
    for (int pc = 0; pc < SDL_NUM_SCANCODES; pc++) {
        int scan = pc98_scan_of(static_cast<SDL_Scancode>(pc));
        if (scan == NO_PC98_KEY) continue;
        EXPECT_LT(scan, 0x80);
        pc_keys_per_pc98[scan]++;
    }
    std::set<int> shared;
    for (auto [scan, count] : pc_keys_per_pc98)
        if (count > 1) shared.insert(scan);
    const std::set<int> twins = {SCAN_RETURN, 0x28 /* ] */, SCAN_SHIFT,
                                 SCAN_KANA,   SCAN_GRPH,    SCAN_CTRL};
    EXPECT_EQ(shared, twins);
    // Every key of the PC-98's main block and keypad (00h..53h) is reachable.
    for (int scan = 0; scan <= 0x53; scan++) EXPECT_TRUE(pc_keys_per_pc98.count(scan)) << scan;
}

TEST(ConsoleText, Utf8BecomesShiftJisCharacterByCharacter)
{
    struct Case {
        const char* utf8;
        std::string sjis;
    };
    const Case cases[] = {
        {"36.5", "36.5"},
        {"", ""},
        {"\xe3\x81\x82", "\x82\xa0"},  // あ
        {"\xef\xbd\xb1", "\xb1"},      // ｱ, half-width: one byte
        {"\xe3\x80\x9c", "\x81\x60"},  // 〜 wave dash
        {"\xef\xbd\x9e", "\x81\x60"},  // ～ full-width tilde
        {"a\xf0\x9f\x98\x80z", "az"},  // an emoji has no Shift JIS form
        {"\xe6\x97\xa5\xf0\xa0\x80\x8b\xe4\xbb\x98", "\x93\xfa\x95\x74"},  // 日𠀋付
        {"\x80q", "q"},      // a stray continuation byte
        {"x\xe3\x81", "x"},  // a sequence cut off at the end
    };
    for (const Case& c : cases) EXPECT_EQ(sjis_from_utf8(c.utf8), c.sjis) << c.utf8;
    EXPECT_EQ(sjis_from_utf8("\xe8\x82\xb2\xe5\x85\x90\xef\xbc\x86"), to_sjis("育児＆"));
}

TEST(FrameView, LargestWholeScaleCentred)
{
    struct Case {
        int width, height;
        FrameView expected;
    };
    const Case cases[] = {
        {640, 400, {0, 0, 1}},       {1280, 800, {0, 0, 2}},    {1400, 800, {60, 0, 2}},
        {1279, 1000, {319, 300, 1}}, {2000, 1300, {40, 50, 3}}, {1280, 1199, {0, 199, 2}},
        {600, 300, {-20, -50, 1}},  // smaller than the frame: never below 1
    };
    for (const Case& c : cases) {
        FrameView v = fit_frame(c.width, c.height);
        EXPECT_EQ(v.x, c.expected.x) << c.width << "x" << c.height;
        EXPECT_EQ(v.y, c.expected.y) << c.width << "x" << c.height;
        EXPECT_EQ(v.scale, c.expected.scale) << c.width << "x" << c.height;
    }
}

TEST(FrameView, CellsInWindowPixels)
{
    FrameView view{60, 10, 2};
    CellRect first = cell_in_window(view, 1, 1);
    EXPECT_EQ(first.x, 60);
    EXPECT_EQ(first.y, 10);
    EXPECT_EQ(first.w, 16);
    EXPECT_EQ(first.h, 32);
    CellRect last = cell_in_window(view, 80, 25);
    EXPECT_EQ(last.x, 60 + 79 * 16);
    EXPECT_EQ(last.y, 10 + 24 * 32);
}

constexpr uint32_t untouched = 0x123456;

struct Frame {
    std::vector<uint32_t> pixels =
        std::vector<uint32_t>(GRAPHICS_WIDTH * GRAPHICS_HEIGHT, untouched);
    uint32_t at(int x, int y) const { return pixels[y * GRAPHICS_WIDTH + x]; }
    // Pixels of the box [x0, x1) x [y0, y1) that are not the untouched colour.
    int drawn_in(int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) n += at(x, y) != untouched;
        return n;
    }
    int drawn() const { return drawn_in(0, 0, GRAPHICS_WIDTH, GRAPHICS_HEIGHT); }
};

class Composition : public ::testing::Test {
  protected:
    void SetUp() override
    {
        char error[256];
        ASSERT_TRUE(font_load(error, sizeof error)) << error;
    }
};

// "あa" from cell (10, 5): two cells for あ, one for a, nothing elsewhere;
// the console's colour (here yellow) on black only, the last raster line of
// each cell underlined.
TEST_F(Composition, CoversItsCellsFromTheCursor)
{
    Frame f;
    const uint8_t console_attribute = machine.text.console_attribute;
    machine.text.console_attribute = 0xC1;
    draw_composition(f.pixels.data(), to_sjis("あa"), 10, 5);
    machine.text.console_attribute = console_attribute;
    const uint32_t ink = 0xFFFF00;
    int x0 = 9 * CELL_WIDTH, y0 = 4 * CELL_HEIGHT, x1 = x0 + 3 * CELL_WIDTH, y1 = y0 + CELL_HEIGHT;
    EXPECT_EQ(f.drawn_in(x0, y0, x1, y1), 3 * CELL_WIDTH * CELL_HEIGHT);
    EXPECT_EQ(f.drawn(), 3 * CELL_WIDTH * CELL_HEIGHT);
    int inked = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            uint32_t p = f.at(x, y);
            EXPECT_TRUE(p == ink || p == COMPOSITION_PAPER);
            inked += p == ink;
        }
    for (int x = x0; x < x1; x++) EXPECT_EQ(f.at(x, y1 - 1), ink);
    EXPECT_GT(inked, 3 * CELL_WIDTH + 20);  // the glyphs themselves, not just the underline
}

// At the right edge a double-byte character that would need column 81 is
// left out, and nothing is written past the frame at the bottom right.
TEST_F(Composition, StopsAtTheRightEdge)
{
    Frame f;
    draw_composition(f.pixels.data(), to_sjis("aあい"), 79, 25);
    EXPECT_EQ(f.drawn(), CELL_WIDTH * CELL_HEIGHT);  // the "a" in column 79 alone
    EXPECT_EQ(f.at(GRAPHICS_WIDTH - 1, GRAPHICS_HEIGHT - 1), untouched);
    Frame g;
    draw_composition(g.pixels.data(), to_sjis("あい"), 79, 25);
    EXPECT_EQ(g.drawn(), 2 * CELL_WIDTH * CELL_HEIGHT);
    Frame off;
    draw_composition(off.pixels.data(), "a", 1, 26);
    draw_composition(off.pixels.data(), "a", 0, 1);
    EXPECT_EQ(off.drawn(), 0);
}

}  // namespace
