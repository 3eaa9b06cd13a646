// The composed frame at chosen pixels: text over graphics, attributes, blink,
// double-byte characters, missing glyphs and the cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "host/script/script.h"
#include "machine/font.h"
#include "machine/jis.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFF, YELLOW = 0xFFFF00, BLUE = 0x0000FF, RED = 0xFF0000,
                   BLACK = 0x000000;
constexpr uint8_t UNDER = 9;  // the graphics colour laid under every cell
constexpr uint32_t UNDER_RGB = 0x0000AA;

// One blink phase: 2 x 12 frames of the 56.4 Hz display.
constexpr double PHASE_US = 24 / 56.4 * 1e6;
constexpr int64_t in_phase(int phase) { return static_cast<int64_t>((phase + 0.5) * PHASE_US); }

struct Dot {
    int x, y;  // within the cell
};

class Compositor : public ::testing::Test {
  protected:
    std::vector<uint32_t> frame = std::vector<uint32_t>(GRAPHICS_WIDTH * GRAPHICS_HEIGHT);

    void SetUp() override
    {
        reset_all_state();
        char error[256] = "";
        ASSERT_TRUE(font_load(error, sizeof error)) << error;
        std::memset(machine.graphics, UNDER, sizeof machine.graphics);
        for (int i = 0; i < TEXT_CELLS; i++)
            machine.text.chars[i] = 0, machine.text.attrs[i] = 0x01;
        machine.text.cursor.display = false;
    }

    static void put(int column, int row, uint16_t word, uint8_t attr)
    {
        int i = (row - 1) * TEXT_COLUMNS + column - 1;
        machine.text.chars[i] = word;
        machine.text.attrs[i] = attr;
    }

    void compose(int64_t now_us = in_phase(0)) { compose_frame(frame.data(), now_us); }

    // A dot drawn as the program draws: a line of one dot through the graphics ROM.
    static void plot_through_rom(int x, int y, uint8_t colour)
    {
        uint8_t block[16] = {};
        ASSERT_EQ(graphics_rom_call(GINIT, block), 0);
        for (int at : {0, 4}) {
            block[at] = static_cast<uint8_t>(x), block[at + 1] = static_cast<uint8_t>(x >> 8);
            block[at + 2] = static_cast<uint8_t>(y), block[at + 3] = static_cast<uint8_t>(y >> 8);
        }
        block[8] = colour;
        ASSERT_EQ(graphics_rom_call(GLINE, block), 0);
    }

    uint32_t at(int column, int row, Dot d) const
    {
        int x = (column - 1) * CELL_WIDTH + d.x, y = (row - 1) * CELL_HEIGHT + d.y;
        return frame[y * GRAPHICS_WIDTH + x];
    }

    // A dot the glyph lights and one it leaves dark.
    static Dot find_dot(const uint8_t* rows, bool lit)
    {
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 8; x++)
                if (((rows[y] >> (7 - x)) & 1) == lit) return {x, y};
        ADD_FAILURE() << "no such dot";
        return {0, 0};
    }
};

TEST_F(Compositor, GraphicsColoursFollowTheStartUpPalette)
{
    constexpr uint32_t expected[16] = {0x000000, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF,
                                       0xFFFF00, 0xFFFFFF, 0x777777, 0x0000AA, 0xAA0000, 0xAA00AA,
                                       0x00AA00, 0x00AAAA, 0xAAAA00, 0xAAAAAA};
    for (int c = 0; c < 16; c++) machine.graphics[100][c * 3] = static_cast<uint8_t>(c);
    compose();
    for (int c = 0; c < 16; c++)
        EXPECT_EQ(frame[100 * GRAPHICS_WIDTH + c * 3], expected[c]) << "colour " << c;
}

TEST_F(Compositor, AttributesColourAndRevealCells)
{
    const uint8_t* glyph = font_glyph_narrow('A');
    Dot lit = find_dot(glyph, true), dark = find_dot(glyph, false);
    struct Case {
        uint8_t attr;
        uint32_t on_lit, on_dark;
    };
    constexpr Case cases[] = {
        {0xC1, YELLOW, UNDER_RGB},     // yellow, plain
        {0xE1, WHITE, UNDER_RGB},      // white, the console's
        {0x01, BLACK, UNDER_RGB},      // colour 0 still lights its dots, in black
        {0x41, RED, UNDER_RGB},        // red: bit 6
        {0x21, BLUE, UNDER_RGB},       // blue: bit 5
        {0x80, UNDER_RGB, UNDER_RGB},  // hidden: the graphics show through
        {0xC7, UNDER_RGB, YELLOW},     // reverse (and blinking, visible in phase 0)
        {0xE5, UNDER_RGB, WHITE},      // reverse
        {0xC4, UNDER_RGB, UNDER_RGB},  // reverse but hidden
    };
    int column = 1;
    for (const Case& c : cases) put(column++, 3, 'A', c.attr);
    compose();
    column = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(at(column, 3, lit), c.on_lit) << std::hex << "attr " << int(c.attr);
        EXPECT_EQ(at(column, 3, dark), c.on_dark) << std::hex << "attr " << int(c.attr);
        column++;
    }
}

TEST_F(Compositor, BlankCellsShowTheGraphicsUnlessReversed)
{
    put(1, 1, 0x0000, 0x01);  // never written
    put(2, 1, 0x8800, 0xE1);  // a blanked half of a double-byte character
    put(3, 1, 0x0020, 0xE1);  // a space
    put(4, 1, 0x0000, 0xC7);  // the highlight on an empty field
    compose();
    for (int column = 1; column <= 3; column++)
        for (Dot d : {Dot{0, 0}, Dot{3, 7}, Dot{7, 15}})
            EXPECT_EQ(at(column, 1, d), UNDER_RGB) << "column " << column;
    for (Dot d : {Dot{0, 0}, Dot{3, 7}, Dot{7, 15}}) EXPECT_EQ(at(4, 1, d), YELLOW);
}

TEST_F(Compositor, BlinkingTextIsHiddenOneBlinkPhaseInFour)
{
    const uint8_t* glyph = font_glyph_narrow('A');
    Dot lit = find_dot(glyph, true), dark = find_dot(glyph, false);
    put(1, 1, 'A', 0xC3);  // yellow, blinking
    put(2, 1, 'A', 0xC7);  // yellow, reverse, blinking
    put(3, 1, 'A', 0xC1);  // steady
    for (int phase = 0; phase < 8; phase++) {
        compose(in_phase(phase));
        bool hidden = phase % 4 == 3;
        EXPECT_EQ(at(1, 1, lit), hidden ? UNDER_RGB : YELLOW) << "phase " << phase;
        EXPECT_EQ(at(2, 1, dark), hidden ? UNDER_RGB : YELLOW) << "phase " << phase;
        EXPECT_EQ(at(3, 1, lit), YELLOW) << "phase " << phase;
    }
}

TEST_F(Compositor, DoubleByteCharacterSpansTwoCells)
{
    const uint16_t jis = 0x3021;  // 亜
    const uint8_t* glyph = font_glyph_wide(jis);
    ASSERT_NE(glyph, nullptr);
    put(10, 5, text_word_left(jis), 0xE1);
    put(11, 5, text_word_right(jis), 0xE1);
    put(30, 5, 'A', 0xE1);  // a right half without its left half
    put(31, 5, text_word_right(jis), 0xE1);
    compose();
    int mismatches = 0;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            bool dot = (glyph[y * 2 + x / 8] >> (7 - x % 8)) & 1;
            uint32_t expected = dot ? WHITE : UNDER_RGB;
            mismatches += at(10 + x / 8, 5, {x % 8, y}) != expected;
            if (x >= 8) mismatches += at(31, 5, {x - 8, y}) != expected;
        }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(Compositor, MissingGlyphsDrawTheOutlineOfTheirCell)
{
    put(1, 2, 0x80, 0xE1);                    // no 8 x 16 pattern
    put(3, 2, text_word_left(0x2D21), 0xE1);  // no 16 x 16 pattern
    put(4, 2, text_word_right(0x2D21), 0xE1);
    compose();
    // Narrow: all four edges lit, the inside dark.
    for (Dot d : {Dot{0, 0}, Dot{7, 0}, Dot{0, 8}, Dot{7, 8}, Dot{3, 15}})
        EXPECT_EQ(at(1, 2, d), WHITE) << d.x << "," << d.y;
    for (Dot d : {Dot{1, 1}, Dot{4, 8}, Dot{6, 14}}) EXPECT_EQ(at(1, 2, d), UNDER_RGB);
    // Wide: one box over both cells, open where they meet.
    for (Dot d : {Dot{0, 8}, Dot{4, 0}, Dot{4, 15}}) EXPECT_EQ(at(3, 2, d), WHITE);
    for (Dot d : {Dot{7, 8}, Dot{4, 0}, Dot{4, 15}}) EXPECT_EQ(at(4, 2, d), WHITE);
    EXPECT_EQ(at(3, 2, {7, 8}), UNDER_RGB);
    EXPECT_EQ(at(4, 2, {0, 8}), UNDER_RGB);
}

TEST_F(Compositor, CursorInvertsItsRasterLinesAndBlinks)
{
    put(5, 3, 'A', 0xE1);
    compose();
    std::vector<uint32_t> plain = frame;
    TextCursor& cursor = machine.text.cursor;
    cursor = TextCursor{5, 3, true, 12, 15, true, 12};  // the underline form, blinking

    auto inverted_lines = [&] {
        std::string lines;
        for (int y = 0; y < 16; y++) {
            int i = (2 * CELL_HEIGHT + y) * GRAPHICS_WIDTH + 4 * CELL_WIDTH;
            bool all = true;
            for (int x = 0; x < CELL_WIDTH; x++) all &= frame[i + x] == (plain[i + x] ^ 0xFFFFFF);
            lines += all ? '#' : '.';
        }
        return lines;
    };
    compose(in_phase(0));
    EXPECT_EQ(inverted_lines(), "............####");
    compose(in_phase(1));
    EXPECT_EQ(frame, plain);
    compose(in_phase(2));
    EXPECT_EQ(inverted_lines(), "............####");

    cursor.blink = false;
    cursor.top = 0;
    compose(in_phase(1));
    EXPECT_EQ(inverted_lines(), "################");
    cursor.display = false;
    compose(in_phase(0));
    EXPECT_EQ(frame, plain);
}

TEST_F(Compositor, NextBlinkChangeIsWhenThePictureNextChanges)
{
    TextCursor& cursor = machine.text.cursor;
    EXPECT_EQ(next_blink_change_us(1000), NO_DEADLINE);
    cursor = TextCursor{1, 1, true, 0, 15, false, 12};  // steady
    EXPECT_EQ(next_blink_change_us(1000), NO_DEADLINE);
    put(2, 1, 'A', 0xC1);
    put(3, 1, 'A', 0x82);  // blinking but hidden
    EXPECT_EQ(next_blink_change_us(1000), NO_DEADLINE);

    // Each deadline is the first moment the frame differs from the one before it.
    auto check_deadline = [&](int64_t now) -> int64_t {
        int64_t wait = next_blink_change_us(now);
        EXPECT_GT(wait, 0);
        compose(now);
        std::vector<uint32_t> before = frame;
        compose(now + wait - 1);
        EXPECT_EQ(frame, before) << "changed early, at " << now;
        compose(now + wait);
        EXPECT_NE(frame, before) << "unchanged at the deadline from " << now;
        return wait;
    };
    cursor.blink = true;  // a blinking cursor changes every phase: about 0.43 s
    EXPECT_NEAR(static_cast<double>(check_deadline(0)), PHASE_US, 2);
    check_deadline(in_phase(1));

    cursor.display = false;  // blinking text alone changes at phases 3 and 4
    put(2, 1, 'A', 0xC3);
    EXPECT_NEAR(static_cast<double>(check_deadline(in_phase(0))), 2.5 * PHASE_US, 4);
    EXPECT_NEAR(static_cast<double>(check_deadline(in_phase(3))), 0.5 * PHASE_US, 4);
}

// What moves restarts the clock, visible, and the deadlines count from
// there; a look that finds nothing moved leaves it running.
TEST_F(Compositor, TheBlinkClockRestartsVisibleWhereSomethingMoved)
{
    TextCursor& cursor = machine.text.cursor;
    cursor = TextCursor{5, 3, true, 0, 15, true, 12};  // a blinking block
    int highlight = 12;
    put(highlight, 8, 'A', 0xC7);
    blink_follow_moves(0);
    int64_t now = in_phase(3);  // blinking text and cursor both hidden
    blink_follow_moves(now);
    EXPECT_NEAR(static_cast<double>(next_blink_change_us(now)), 0.5 * PHASE_US, 4);

    const Dot unlit = find_dot(font_glyph_narrow('A'), false);
    struct Move {
        const char* what;
        std::function<void()> make;
    };
    const Move moves[] = {
        {"cursor to another cell", [&] { cursor.column = 6; }},
        {"cursor in another form", [&] { cursor.top = 8; }},
        {"cursor shown again",
         [&] {
             cursor.display = false;
             blink_follow_moves(now - 1);
             cursor.display = true;
         }},
        {"highlight to another cell",
         [&] {
             put(highlight, 8, 'A', 0xC1);
             put(++highlight, 8, 'A', 0xC7);
         }},
        {"another row under the highlight", [] { put(1, 8, '7', 0xE1); }},
    };
    for (const Move& move : moves) {
        now += 3 * static_cast<int64_t>(PHASE_US);
        move.make();
        blink_follow_moves(now);
        EXPECT_NEAR(static_cast<double>(next_blink_change_us(now)), PHASE_US, 2) << move.what;
        compose(now);
        EXPECT_EQ(at(highlight, 8, unlit), YELLOW) << move.what;
        EXPECT_EQ(at(cursor.column, 3, {0, 15}), UNDER_RGB ^ 0xFFFFFF) << move.what;
    }
    // Text that changes where nothing blinks is no move.
    now += static_cast<int64_t>(PHASE_US / 2);
    put(1, 20, 'x', 0xE1);
    blink_follow_moves(now);
    EXPECT_NEAR(static_cast<double>(next_blink_change_us(now)), PHASE_US / 2, 2);
}

TEST_F(Compositor, UpdateRedrawsOnlyWhatChangedAndMatchesAFullFrame)
{
    for (int c = 1; c <= 40; c++) put(c, 6, static_cast<uint16_t>('0' + c % 10), 0xE1);
    put(12, 8, 'A', 0xC7);
    machine.text.cursor = TextCursor{20, 10, true, 0, 15, true, 12};
    std::vector<uint32_t> full(frame.size());
    compose_frame(frame.data(), in_phase(0));

    EXPECT_EQ(compose_frame_update(frame.data(), in_phase(0)).width, 0);  // nothing changed

    put(7, 6, 'B', 0xC1);
    plot_through_rom(300, 200, 2);  // in the cell at column 38, row 13
    bool redrawn[TEXT_CELLS];
    FrameRect changed = compose_frame_update(frame.data(), in_phase(0), redrawn);
    // The two cells and no other are told as redrawn.
    int cell_b = 5 * TEXT_COLUMNS + 6, cell_dot = 12 * TEXT_COLUMNS + 37;
    EXPECT_TRUE(redrawn[cell_b]);
    EXPECT_TRUE(redrawn[cell_dot]);
    EXPECT_EQ(std::count(redrawn, redrawn + TEXT_CELLS, true), 2);
    EXPECT_EQ(changed.x, 6 * CELL_WIDTH);
    EXPECT_EQ(changed.y, 5 * CELL_HEIGHT);
    EXPECT_EQ(changed.x + changed.width, 38 * CELL_WIDTH);
    EXPECT_EQ(changed.y + changed.height, 13 * CELL_HEIGHT);
    compose_frame(full.data(), in_phase(0));
    EXPECT_EQ(frame, full);

    // The blink phase turning redraws the highlight and the cursor, and a move
    // of the cursor both cells it touches.
    for (int phase : {1, 2, 3, 4, 5}) {
        compose_frame(frame.data(), in_phase(phase - 1));
        if (phase == 5) machine.text.cursor.column = 21;
        FrameRect redrawn = compose_frame_update(frame.data(), in_phase(phase));
        EXPECT_LT(redrawn.width * redrawn.height, GRAPHICS_WIDTH * GRAPHICS_HEIGHT) << phase;
        EXPECT_EQ(compose_frame_update(frame.data(), in_phase(phase)).width, 0) << phase;
        std::vector<uint32_t> updated = frame;
        compose_frame(full.data(), in_phase(phase));
        EXPECT_EQ(updated, full) << "phase " << phase;
    }
}

// Neighbouring redrawn cells are drawn a run at a time: runs of one to five
// cells, at either edge of a row and with the cursor inside one, over
// graphics of every colour, show what the whole frame composed at once does.
TEST_F(Compositor, RunsOfRedrawnCellsMatchAFullFrame)
{
    for (int y = 0; y < GRAPHICS_HEIGHT; y++)
        for (int x = 0; x < GRAPHICS_WIDTH; x++)
            machine.graphics[y][x] = static_cast<uint8_t>((x + 3 * y) % 16);
    machine.text.cursor = TextCursor{31, 4, true, 2, 13, false, 12};
    compose_frame(frame.data(), in_phase(0));
    struct Run {
        int column, row, cells;
    };
    for (Run run : {Run{1, 2, 1}, Run{79, 2, 2}, Run{10, 3, 3}, Run{30, 4, 5}, Run{76, 25, 5}})
        for (int c = run.column; c < run.column + run.cells; c++)
            put(c, run.row, c % 2 ? 'W' : 0, c % 3 ? 0xE1 : 0x45);
    bool redrawn[TEXT_CELLS];
    compose_frame_update(frame.data(), in_phase(0), redrawn);
    EXPECT_EQ(std::count(redrawn, redrawn + TEXT_CELLS, true), 1 + 2 + 3 + 5 + 5);
    std::vector<uint32_t> full(frame.size());
    compose_frame(full.data(), in_phase(0));
    EXPECT_EQ(frame, full);
}

}  // namespace
