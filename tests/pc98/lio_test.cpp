// The graphics wrappers: start-up memory, argument orders, graphic text and
// the block move.
#include <cstring>
#include <functional>
#include <vector>

#include "graphics_fixture.h"

namespace {

TEST(LioInit, TakesItsTwoBlocksFromDos)
{
    struct Case {
        long free_paragraphs;
        uint16_t result;
        long taken;  // paragraphs the call keeps
    } cases[] = {
        {0x8000, 0, 0x147},
        {0x13F, 8, 0},          // no room for the work area
        {0x140 + 6, 8, 0x140},  // the work area, but no room for the vector block
    };
    for (const Case& c : cases) {
        reset_all_state();
        pc98_reset();
        machine.dos_paragraphs_free = c.free_paragraphs;
        EXPECT_EQ(lio_init(), c.result) << c.free_paragraphs;
        EXPECT_EQ(machine.dos_paragraphs_free, c.free_paragraphs - c.taken);
        EXPECT_EQ(machine.graphics_ready, c.result == 0);
        uint16_t status = lio_line(0, 0, 9, 9, 6, 2, 1, 6, 0, 0, nullptr);
        EXPECT_EQ(status != 0, c.result != 0);
        EXPECT_EQ(dot(5, 5), c.result == 0 ? 6 : 0);
        pc98_reset();
    }
}

TEST_F(GraphicsTest, WrappersPassTheirArgumentsInBlockOrder)
{
    EXPECT_EQ(lio_line(10, 20, 30, 40, 6, 2, 1, 5, 0, 0, nullptr), 0);
    EXPECT_EQ(dot(10, 20), 6);
    EXPECT_EQ(dot(30, 40), 6);
    EXPECT_EQ(dot(20, 30), 5);
    EXPECT_EQ(dot(31, 40), 0);

    EXPECT_EQ(lio_line(0, 100, 31, 100, 3, 0, 1, 0x00, 0xFF, 0, nullptr), 0);  // FF00h
    EXPECT_EQ(dot(7, 100), 3);
    EXPECT_EQ(dot(8, 100), 0);
    EXPECT_EQ(dot(16, 100), 3);

    EXPECT_EQ(lio_color(2, 0, 12, 2), 0);
    EXPECT_EQ(lio_clear(), 0);
    EXPECT_EQ(dot(20, 30), 2);
    EXPECT_EQ(dot(639, 399), 2);
    EXPECT_EQ(lio_line(0, 0, 5, 5, 0xFF, 2, 1, 0xFF, 0, 0, nullptr), 0);
    EXPECT_EQ(dot(0, 0), 12);
    EXPECT_EQ(dot(3, 3), 12);

    EXPECT_EQ(lio_view(100, 100, 199, 199, 0, 0), 0);
    EXPECT_EQ(lio_line(0, 0, 0, 0, 4, 0, 1, 0xFF, 0xFF, 0, nullptr), 0);
    EXPECT_EQ(dot(100, 100), 4);
    EXPECT_NE(lio_screen(1, 1, 0, 1), 0);  // only the 640 x 400 colour mode exists
}

TEST_F(GraphicsTest, GraphicTextPlacements)
{
    struct Case {
        int16_t x, y;
        uint8_t placement;
        int pixel_x, pixel_y;
    } cases[] = {
        {0, 0, 3, 0, 1},        // row 0 would be y -1: it becomes 1
        {1, 312, 1, 8, 312},    // x in text columns
        {19, 3, 2, 19, 47},     // y in text rows, minus 1
        {560, 28, 0, 560, 28},  // pixels
        {5, 1, 3, 40, 15},
    };
    for (const Case& c : cases) {
        lio_clear();
        char text[] = "\x93\xfa";  // 日
        EXPECT_EQ(draw_graphic_text(text, c.x, c.y, 6, 3, c.placement), 0);
        SCOPED_TRACE(testing::Message()
                     << "placement " << int(c.placement) << " at " << c.x << ", " << c.y);
        EXPECT_TRUE(only_colours(c.pixel_x, c.pixel_y, c.pixel_x + 15, c.pixel_y + 15, 3, 6));
        EXPECT_EQ(lit_dots(), 256);
    }
}

TEST_F(GraphicsTest, GraphicTextConvertsItsDoubleByteCharactersInPlace)
{
    char text[] = "A\x88\x9f\x82\xa0";  // A亜あ
    EXPECT_EQ(draw_graphic_text(text, 100, 200, 6, 3, 0), 0);
    // 889Fh becomes 3021h and 82A0h 2422h, each stored low byte first.
    EXPECT_EQ(std::memcmp(text, "A\x21\x30\x22\x24", 6), 0);
    EXPECT_TRUE(only_colours(100, 200, 139, 215, 3, 6));  // 8 + 16 + 16 dots
    EXPECT_EQ(lit_dots(), 40 * 16);
}

TEST_F(GraphicsTest, GraphicTextEdgeCases)
{
    char empty[] = "";
    EXPECT_EQ(draw_graphic_text(empty, 10, 10, 6, 3, 0), 0);
    EXPECT_EQ(lit_dots(), 0);

    char placement_4[] = "\x93\xfa";
    EXPECT_EQ(draw_graphic_text(placement_4, 10, 10, 6, 3, 4), 1);
    EXPECT_EQ(lit_dots(), 0);
    EXPECT_STREQ(placement_4, "\x93\xfa");

    char lone_lead[] = "A\x88";  // the last byte starts a character that never comes
    EXPECT_EQ(draw_graphic_text(lone_lead, 10, 10, 6, 3, 0), 0);
    EXPECT_TRUE(only_colours(10, 10, 17, 25, 3, 6));
    EXPECT_EQ(lit_dots(), 8 * 16);
}

TEST_F(GraphicsTest, GraphicTextDrawsTheFontsPatterns)
{
    require_font();
    std::string text = to_sjis("日付");
    std::string copy = text;
    draw_graphic_text(copy.data(), 19, 3, 6, 0, 2);
    EXPECT_TRUE(shows_text(text, 19, 47, 6, 0));  // 19..34 and 35..50

    std::string narrow = "SEX";
    copy = narrow;
    draw_graphic_text(copy.data(), 126, 47, 6, 1, 0);
    EXPECT_TRUE(shows_text(narrow, 126, 47, 6, 1));
}

// A plane with a different colour at almost every dot of the bar area.
void paint_pattern()
{
    for (int y = 40; y < 320; y++)
        for (int x = 140; x < 310; x++)
            machine.graphics[y][x] = static_cast<uint8_t>((x * 7 + y * 3) % 16);
}

TEST_F(GraphicsTest, MovedRectangleLandsAsTheFormerSourceImage)
{
    struct Case {
        int16_t source_top, source_bottom, destination_top;
    } cases[] = {{79, 303, 63}, {63, 287, 79}};
    // 141 dots wide from a dot that starts no byte, as the graph's block.
    constexpr int16_t left = 151, right = 291;
    for (const Case& c : cases) {
        paint_pattern();
        static uint8_t before[GRAPHICS_HEIGHT][GRAPHICS_WIDTH];
        std::memcpy(before, machine.graphics, sizeof before);
        move_graphics_rect(left, c.source_top, right, c.source_bottom, left, c.destination_top);
        int shift = c.source_top - c.destination_top;
        int destination_bottom = c.destination_top + (c.source_bottom - c.source_top);
        int mismatches = 0;
        for (int y = 40; y < 320; y++) {
            for (int x = 140; x < 310; x++) {
                bool moved =
                    x >= left && x <= right && y >= c.destination_top && y <= destination_bottom;
                uint8_t want = moved ? before[y + shift][x] : before[y][x];
                mismatches += dot(x, y) != want;
            }
        }
        EXPECT_EQ(mismatches, 0) << "from y " << c.source_top;
    }
}

// The compositor compares only the lines of the plane the services noted
// writing: whatever one draws, however few lines it touches, reaches a frame
// brought up to date, which then matches the frame composed whole.
TEST_F(GraphicsTest, WhatEveryServiceDrawsReachesAnUpdatedFrame)
{
    require_font();
    const struct {
        const char* what;
        std::function<void()> draw;
    } cases[] = {
        {"a line", [] { lio_line(10, 390, 630, 5, 6, 0, 0, 0, 0, 0, nullptr); }},
        {"a dotted line", [] { lio_line(0, 398, 639, 398, 3, 0, 1, 0x0F, 0xF0, 0, nullptr); }},
        {"a filled box", [] { lio_line(100, 100, 200, 150, 3, 2, 1, 5, 0, 0, nullptr); }},
        {"a cleared view port",
         [] {
             lio_color(4, 0, 15, 2);
             lio_view(0, 300, 639, 350, 0, 0);
             lio_clear();
         }},
        {"a moved block", [] { move_graphics_rect(151, 79, 291, 303, 151, 64); }},
        {"a text",
         [] {
             char text[] = "SEX \x88\x9f";  // and a double-byte character
             draw_graphic_text(text, 20, 0, 6, 1, 0);
         }},
    };
    std::vector<uint32_t> frame(GRAPHICS_WIDTH * GRAPHICS_HEIGHT), whole(frame.size());
    for (const auto& c : cases) {
        start_graphics();
        paint_pattern();
        compose_frame(frame.data(), 0);
        c.draw();
        FrameRect changed = compose_frame_update(frame.data(), 0);
        compose_frame(whole.data(), 0);
        EXPECT_GT(changed.width, 0) << c.what;
        EXPECT_EQ(frame, whole) << c.what;
    }
}

}  // namespace
