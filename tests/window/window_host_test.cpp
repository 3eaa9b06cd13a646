// The window host's own pieces that need no display: the PC to PC-98 key
// table, a paste's text, where the frame sits, how it is
// scaled and how an input method's pre-edit text is drawn over it.
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "host/common/pasted_text.h"
#include "host/script/script.h"
#include "host/sdl/frame_view.h"
#include "host/sdl/keymap.h"
#include "host/sdl/preedit.h"
#include "host/sdl/scaler.h"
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

// The browser names a key's place as USB does (KeyboardEvent.code): the page
// gets the PC-98 key the window gets from the same place, from the same table.
TEST(KeyTable, BrowserKeyCodesNameTheWindowsKeys)
{
    struct Case {
        const char* code;
        SDL_Scancode pc;
    };
    const Case cases[] = {
        {"KeyA", SDL_SCANCODE_A},
        {"Digit0", SDL_SCANCODE_0},
        {"Enter", SDL_SCANCODE_RETURN},
        {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
        {"PageDown", SDL_SCANCODE_PAGEDOWN},
        {"PageUp", SDL_SCANCODE_PAGEUP},
        {"IntlYen", SDL_SCANCODE_INTERNATIONAL3},
        {"IntlRo", SDL_SCANCODE_INTERNATIONAL1},
        {"Convert", SDL_SCANCODE_INTERNATIONAL4},
        {"NonConvert", SDL_SCANCODE_INTERNATIONAL5},
        {"KanaMode", SDL_SCANCODE_INTERNATIONAL2},
        {"Backslash", SDL_SCANCODE_BACKSLASH},
        {"Quote", SDL_SCANCODE_APOSTROPHE},
        {"NumpadEqual", SDL_SCANCODE_KP_EQUALS},
        {"NumpadComma", SDL_SCANCODE_KP_COMMA},
        {"F13", SDL_SCANCODE_F13},
        {"Pause", SDL_SCANCODE_PAUSE},
        {"PrintScreen", SDL_SCANCODE_PRINTSCREEN},
        {"ShiftRight", SDL_SCANCODE_RSHIFT},
        {"AltLeft", SDL_SCANCODE_LALT},
        {"ControlRight", SDL_SCANCODE_RCTRL},
    };
    for (const Case& c : cases) {
        EXPECT_NE(pc98_scan_of(c.pc), NO_PC98_KEY) << c.code;
        EXPECT_EQ(pc98_scan_of_key_code(c.code), pc98_scan_of(c.pc)) << c.code;
    }
    // Hankaku/Zenkaku is the input method's; a name the table lacks is no key.
    EXPECT_EQ(pc98_scan_of_key_code("Backquote"), NO_PC98_KEY);
    EXPECT_EQ(pc98_scan_of_key_code("MetaLeft"), NO_PC98_KEY);
    EXPECT_EQ(pc98_scan_of_key_code(""), NO_PC98_KEY);
}

TEST(PastedText, APasteLeavesOutNewlinesAndOtherControlCharacters)
{
    EXPECT_EQ(pasted_text("36.5\r\n"), "36.5");
    EXPECT_EQ(pasted_text("good\nday\tto\x7f you"), "gooddayto you");
    EXPECT_EQ(pasted_text("\xe6\x97\xa5\n\xe6\x9c\xac"), "\xe6\x97\xa5\xe6\x9c\xac");  // 日本
}

TEST(FrameView, WholeMultiplesWhileTheBorderIsSmallElseSixteenths)
{
    struct Case {
        int width, height;
        FrameView expected;  // x, y, width, height, sixteenths
    };
    const Case cases[] = {
        {640, 400, {0, 0, 640, 400, 16}},
        {1280, 800, {0, 0, 1280, 800, 32}},
        {1420, 800, {70, 0, 1280, 800, 32}},     // 9.9 % border across: still 2x
        {2000, 1300, {40, 50, 1920, 1200, 48}},  // 4 % and 7.7 %: 3x
        {3840, 2400, {0, 0, 3840, 2400, 96}},    // 6x, no border
        {1000, 700, {0, 37, 1000, 625, 25}},     // 1x would leave 36 %: 25/16
        {1920, 1080, {100, 2, 1720, 1075, 43}},  // 2x would leave 33 %
        {3840, 2160, {200, 5, 3440, 2150, 86}},  // 5x would leave 17 % across
        {639, 399, {19, 12, 600, 375, 15}},      // below the frame: scaled down
        {320, 200, {0, 0, 320, 200, 8}},
        {30, 20, {15, 10, 0, 0, 0}},  // no room for 1/16: nothing
    };
    for (const Case& c : cases) {
        FrameView v = fit_frame(c.width, c.height);
        EXPECT_EQ(v.x, c.expected.x) << c.width << "x" << c.height;
        EXPECT_EQ(v.y, c.expected.y) << c.width << "x" << c.height;
        EXPECT_EQ(v.width, c.expected.width) << c.width << "x" << c.height;
        EXPECT_EQ(v.height, c.expected.height) << c.width << "x" << c.height;
        EXPECT_EQ(v.sixteenths, c.expected.sixteenths) << c.width << "x" << c.height;
    }
}

TEST(FrameView, FirstWindowIsTheLargestWholeMultipleInFourFifthsOfTheScreen)
{
    struct Case {
        int screen_width, screen_height, width, height;
    };
    const Case cases[] = {
        {1920, 1080, 1280, 800}, {3840, 2160, 2560, 1600},
        {1280, 1024, 640, 400},  {1600, 1000, 1280, 800},  // exactly 80 % of the screen
        {640, 480, 480, 300},                              // no room for 1x: the largest sixteenths
    };
    for (const Case& c : cases) {
        WindowSize size = first_window_size(c.screen_width, c.screen_height);
        EXPECT_EQ(size.width, c.width) << c.screen_width << "x" << c.screen_height;
        EXPECT_EQ(size.height, c.height) << c.screen_width << "x" << c.screen_height;
    }
}

TEST(FrameView, CellsTileThePictureAtAnyScale)
{
    CellRect first = cell_in_window(fit_frame(1400, 800), 1, 1);
    EXPECT_EQ(first.x, 60);
    EXPECT_EQ(first.y, 0);
    EXPECT_EQ(first.w, 16);
    EXPECT_EQ(first.h, 32);
    for (auto [width, height] : {std::pair{1400, 800}, {1000, 700}, {639, 399}, {3840, 2160}}) {
        FrameView view = fit_frame(width, height);
        for (int column = 1; column < TEXT_COLUMNS; column++)
            ASSERT_EQ(cell_in_window(view, column, 1).x + cell_in_window(view, column, 1).w,
                      cell_in_window(view, column + 1, 1).x)
                << width << "x" << height << " column " << column;
        CellRect last = cell_in_window(view, TEXT_COLUMNS, TEXT_ROWS);
        EXPECT_EQ(last.x + last.w, view.x + view.width) << width << "x" << height;
        EXPECT_EQ(last.y + last.h, view.y + view.height) << width << "x" << height;
    }
}

// --- the scaler -------------------------------------------------------------------

std::vector<uint32_t> random_frame(unsigned seed)
{
    std::vector<uint32_t> frame(GRAPHICS_WIDTH * GRAPHICS_HEIGHT);
    for (uint32_t& pixel : frame) {
        seed = seed * 1103515245u + 12345u;
        pixel = palette_rgb[(seed >> 16) & 15];
    }
    return frame;
}

std::vector<uint32_t> whole_picture(Scaler* scaler, const FrameView& view,
                                    const std::vector<uint32_t>& frame)
{
    std::vector<uint32_t> picture(static_cast<size_t>(view.width) * view.height);
    scale_area(scaler, frame.data(), PictureRect{0, 0, view.width, view.height}, picture.data(),
               view.width);
    return picture;
}

TEST(Scaler, WholeMultiplesRepeatEachDot)
{
    FrameView view = fit_frame(1920, 1200);  // 3x
    ASSERT_EQ(view.sixteenths, 48);
    Scaler scaler;
    scaler_setup(&scaler, view);
    std::vector<uint32_t> frame = random_frame(1);
    std::vector<uint32_t> picture = whole_picture(&scaler, view, frame);
    for (int y = 0; y < view.height; y++)
        for (int x = 0; x < view.width; x++)
            ASSERT_EQ(picture[y * view.width + x], frame[(y / 3) * GRAPHICS_WIDTH + x / 3])
                << x << "," << y;
}

// A frame changed inside r and redrawn only over picture_rect_of(r) shows
// what the whole changed frame drawn at once shows: the rectangle reaches
// every picture pixel whose dots changed, at every kind of scale.
TEST(Scaler, APartRedrawnMatchesTheWholePictureRedrawn)
{
    const FrameRect parts[] = {{0, 0, 8, 16},     {632, 384, 8, 16}, {152, 64, 144, 240},
                               {8, 16, 624, 368}, {317, 201, 3, 1},  {0, 399, 640, 1}};
    for (auto [width, height] : {std::pair{1920, 1200},
                                 {1000, 700},
                                 {1920, 1080},
                                 {3840, 2160},
                                 {639, 399},
                                 {320, 200},
                                 {200, 125}}) {
        FrameView view = fit_frame(width, height);
        Scaler scaler;
        scaler_setup(&scaler, view);
        for (const FrameRect& r : parts) {
            std::vector<uint32_t> before = random_frame(7), after = before;
            std::vector<uint32_t> changed = random_frame(8);
            for (int y = r.y; y < r.y + r.height; y++)
                for (int x = r.x; x < r.x + r.width; x++)
                    after[y * GRAPHICS_WIDTH + x] = changed[y * GRAPHICS_WIDTH + x];
            std::vector<uint32_t> picture = whole_picture(&scaler, view, before);
            scale_area(&scaler, after.data(), picture_rect_of(scaler, r), picture.data(),
                       view.width);
            ASSERT_TRUE(picture == whole_picture(&scaler, view, after))
                << width << "x" << height << " part " << r.x << "," << r.y << " " << r.width << "x"
                << r.height;
        }
    }
}

bool pure(uint32_t pixel, uint32_t a, uint32_t b) { return pixel == a || pixel == b; }

// Stripes of two colours one dot wide: above 2x a dot is more than two
// pixels wide and only the one pixel where two dots meet may blend them, so
// no two neighbouring pixels are both blends, across or down (plain bilinear
// filtering would blur every boundary over two or three).
TEST(Scaler, SmoothScalesBlendOnlyWhereTwoDotsMeet)
{
    constexpr uint32_t red = 0xFF0000, blue = 0x0000FF;
    for (bool across : {true, false}) {
        std::vector<uint32_t> frame(GRAPHICS_WIDTH * GRAPHICS_HEIGHT);
        for (int y = 0; y < GRAPHICS_HEIGHT; y++)
            for (int x = 0; x < GRAPHICS_WIDTH; x++)
                frame[y * GRAPHICS_WIDTH + x] = (across ? x : y) % 2 ? red : blue;
        for (auto [width, height] : {std::pair{1920, 1080}, {3840, 2160}, {1500, 1000}}) {
            FrameView view = fit_frame(width, height);
            ASSERT_FALSE(view.whole());
            Scaler scaler;
            scaler_setup(&scaler, view);
            std::vector<uint32_t> picture = whole_picture(&scaler, view, frame);
            int length = across ? view.width : view.height, blends = 0;
            auto at = [&](int i) { return across ? picture[i] : picture[i * view.width]; };
            for (int i = 0; i + 1 < length; i++) {
                if (pure(at(i), red, blue)) continue;
                blends++;
                ASSERT_TRUE(pure(at(i + 1), red, blue))
                    << width << "x" << height << (across ? " across" : " down") << " at " << i;
            }
            EXPECT_GT(blends, 0) << width << "x" << height;
        }
    }
}

TEST(Scaler, HalfSizeAveragesFourDots)
{
    std::vector<uint32_t> frame(GRAPHICS_WIDTH * GRAPHICS_HEIGHT);
    for (int y = 0; y < GRAPHICS_HEIGHT; y++)
        for (int x = 0; x < GRAPHICS_WIDTH; x++)
            frame[y * GRAPHICS_WIDTH + x] = (x + y) % 2 ? 0xFFFFFF : 0x000000;
    FrameView view = fit_frame(320, 200);
    Scaler scaler;
    scaler_setup(&scaler, view);
    std::vector<uint32_t> picture = whole_picture(&scaler, view, frame);
    for (uint32_t pixel : picture) ASSERT_EQ(pixel, 0x7F7F7Fu);
}

TEST(Scaler, NoRoomDrawsNothing)
{
    FrameView view = fit_frame(30, 20);
    Scaler scaler;
    scaler_setup(&scaler, view);
    PictureRect area = picture_rect_of(scaler, FrameRect{0, 0, GRAPHICS_WIDTH, GRAPHICS_HEIGHT});
    EXPECT_EQ(area.width, 0);
    EXPECT_EQ(area.height, 0);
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

class Preedit : public ::testing::Test {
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
TEST_F(Preedit, CoversItsCellsFromTheCursor)
{
    Frame f;
    const uint8_t console_attribute = machine.text.console_attribute;
    machine.text.console_attribute = 0xC1;
    draw_preedit(f.pixels.data(), to_sjis("あa"), 10, 5);
    machine.text.console_attribute = console_attribute;
    const uint32_t ink = 0xFFFF00;
    int x0 = 9 * CELL_WIDTH, y0 = 4 * CELL_HEIGHT, x1 = x0 + 3 * CELL_WIDTH, y1 = y0 + CELL_HEIGHT;
    EXPECT_EQ(f.drawn_in(x0, y0, x1, y1), 3 * CELL_WIDTH * CELL_HEIGHT);
    EXPECT_EQ(f.drawn(), 3 * CELL_WIDTH * CELL_HEIGHT);
    int inked = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            uint32_t p = f.at(x, y);
            EXPECT_TRUE(p == ink || p == PREEDIT_PAPER);
            inked += p == ink;
        }
    for (int x = x0; x < x1; x++) EXPECT_EQ(f.at(x, y1 - 1), ink);
    EXPECT_GT(inked, 3 * CELL_WIDTH + 20);  // the glyphs themselves, not just the underline
}

// At the right edge a double-byte character that would need column 81 is
// left out, and nothing is written past the frame at the bottom right.
TEST_F(Preedit, StopsAtTheRightEdge)
{
    Frame f;
    draw_preedit(f.pixels.data(), to_sjis("aあい"), 79, 25);
    EXPECT_EQ(f.drawn(), CELL_WIDTH * CELL_HEIGHT);  // the "a" in column 79 alone
    EXPECT_EQ(f.at(GRAPHICS_WIDTH - 1, GRAPHICS_HEIGHT - 1), untouched);
    Frame g;
    draw_preedit(g.pixels.data(), to_sjis("あい"), 79, 25);
    EXPECT_EQ(g.drawn(), 2 * CELL_WIDTH * CELL_HEIGHT);
    Frame off;
    draw_preedit(off.pixels.data(), "a", 1, 26);
    draw_preedit(off.pixels.data(), "a", 0, 1);
    EXPECT_EQ(off.drawn(), 0);
}

}  // namespace
