// The graphics services, driven with parameter blocks built by hand at the
// offsets the ROM reads.
#include <cstring>

#include "../pc98/graphics_fixture.h"

namespace {

constexpr uint8_t GINIT = 0xA0, GVIEW = 0xA2, GCOLOR1 = 0xA3, GCLS = 0xA5, GLINE = 0xA7,
                  GGET = 0xAB, GPUT1 = 0xAC, GPUT2 = 0xAD;
constexpr uint8_t ILLEGAL = 5;

void put16(uint8_t* p, int v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

class GraphicsRomTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        reset_all_state();
        ASSERT_EQ(graphics_rom_call(GINIT, block), 0);
    }

    uint8_t line(int x1, int y1, int x2, int y2, uint8_t colour, uint8_t code, uint8_t style_switch,
                 uint8_t b0b, uint8_t b0c)
    {
        std::memset(block, 0, sizeof block);
        put16(block + 0, x1);
        put16(block + 2, y1);
        put16(block + 4, x2);
        put16(block + 6, y2);
        block[8] = colour;
        block[9] = code;
        block[0x0A] = style_switch;
        block[0x0B] = b0b;
        block[0x0C] = b0c;
        return graphics_rom_call(GLINE, block);
    }

    uint8_t colours(uint8_t background, uint8_t foreground)
    {
        block[1] = background;
        block[2] = 0;
        block[3] = foreground;
        block[4] = 2;
        return graphics_rom_call(GCOLOR1, block);
    }

    uint8_t view(int x1, int y1, int x2, int y2)
    {
        put16(block + 0, x1);
        put16(block + 2, y1);
        put16(block + 4, x2);
        put16(block + 6, y2);
        block[8] = block[9] = 0;
        return graphics_rom_call(GVIEW, block);
    }

    uint8_t block[32] = {};
};

TEST(GraphicsRomBeforeInit, EveryServiceButGinitIsRefused)
{
    reset_all_state();
    uint8_t block[32] = {};
    put16(block + 4, 10);
    put16(block + 6, 10);
    block[8] = 6;
    block[9] = 2;
    EXPECT_EQ(graphics_rom_call(GLINE, block), ILLEGAL);
    EXPECT_EQ(graphics_rom_call(GCLS, block), ILLEGAL);
    EXPECT_EQ(lit_dots(), 0);
    EXPECT_EQ(graphics_rom_call(GINIT, block), 0);
    EXPECT_EQ(graphics_rom_call(GLINE, block), 0);
    EXPECT_EQ(dot(10, 10), 6);
}

TEST_F(GraphicsRomTest, LinesSetBothEndsAndFollowTheirPattern)
{
    // Byte 0B is the pattern's low byte and bit 15 belongs to the first dot:
    // FF00h lights eight dots, leaves eight, and so on.
    ASSERT_EQ(line(100, 200, 131, 200, 3, 0, 1, 0x00, 0xFF), 0);
    for (int x = 100; x <= 131; x++) EXPECT_EQ(dot(x, 200), (x - 100) % 16 < 8 ? 3 : 0) << x;
    EXPECT_EQ(dot(99, 200), 0);

    ASSERT_EQ(line(4, 10, 20, 10, 6, 0, 1, 0xAA, 0xAA), 0);  // dotted
    for (int x = 4; x <= 20; x++) EXPECT_EQ(dot(x, 10), x % 2 == 0 ? 6 : 0) << x;

    ASSERT_EQ(line(30, 68, 23, 75, 6, 0, 1, 0xFF, 0xFF), 0);  // upper right to lower left
    for (int k = 0; k <= 7; k++) EXPECT_EQ(dot(30 - k, 68 + k), 6) << k;

    ASSERT_EQ(line(200, 300, 200, 309, 4, 0, 0, 0x00, 0x00), 0);  // switch 0: solid
    for (int y = 300; y <= 309; y++) EXPECT_EQ(dot(200, y), 4) << y;
    EXPECT_EQ(dot(200, 310), 0);

    EXPECT_EQ(lit_dots(), 16 + 9 + 8 + 10);
}

TEST_F(GraphicsRomTest, FilledBoxesHaveAOneDotOutline)
{
    ASSERT_EQ(line(20, 15, 10, 10, 6, 2, 1, 5, 0), 0);  // corners in either order
    for (int y = 9; y <= 16; y++) {
        for (int x = 9; x <= 21; x++) {
            bool inside = x >= 10 && x <= 20 && y >= 10 && y <= 15;
            bool edge = inside && (x == 10 || x == 20 || y == 10 || y == 15);
            EXPECT_EQ(dot(x, y), edge ? 6 : inside ? 5 : 0) << x << "," << y;
        }
    }

    ASSERT_EQ(line(157, 63, 157, 79, 6, 2, 1, 5, 0), 0);  // one dot wide: all outline
    for (int y = 63; y <= 79; y++) EXPECT_EQ(dot(157, y), 6);
    EXPECT_EQ(dot(158, 71), 0);

    ASSERT_EQ(line(50, 50, 60, 60, 3, 2, 1, 3, 0), 0);  // outline = fill: one solid rectangle
    ASSERT_EQ(line(52, 52, 58, 58, 0, 2, 1, 0, 0), 0);  // 0 and 0: erased
    EXPECT_EQ(dot(51, 51), 3);
    EXPECT_EQ(dot(52, 52), 0);
    EXPECT_EQ(dot(55, 55), 0);

    ASSERT_EQ(line(30, 30, 31, 31, 1, 1, 1, 0, 0), 0);  // code 1: outline only
    EXPECT_EQ(dot(30, 30), 1);
}

TEST_F(GraphicsRomTest, ColourFFhIsTheForegroundOfGcolor1)
{
    ASSERT_EQ(colours(0, 12), 0);
    ASSERT_EQ(line(0, 0, 9, 9, 0xFF, 2, 1, 0, 0), 0);
    EXPECT_EQ(dot(0, 0), 12);
    EXPECT_EQ(dot(5, 5), 0);
    ASSERT_EQ(line(0, 20, 9, 20, 0xFF, 0, 1, 0xFF, 0xFF), 0);
    EXPECT_EQ(dot(9, 20), 12);

    EXPECT_EQ(colours(16, 12), ILLEGAL);
    EXPECT_EQ(line(0, 30, 9, 30, 16, 0, 1, 0xFF, 0xFF), ILLEGAL);
    EXPECT_EQ(line(0, 30, 9, 30, 6, 3, 1, 0xFF, 0xFF), ILLEGAL);  // no draw code 3
    EXPECT_EQ(dot(0, 30), 0);
}

TEST_F(GraphicsRomTest, EverythingIsClippedToTheViewPort)
{
    ASSERT_EQ(line(-5, -5, 700, 10, 6, 2, 1, 3, 0), 0);
    EXPECT_EQ(dot(0, 0), 3);  // the outline lies off the plane there
    EXPECT_EQ(dot(639, 5), 3);
    EXPECT_EQ(dot(639, 10), 6);
    EXPECT_EQ(dot(0, 11), 0);
    ASSERT_EQ(line(-100, -100, 1000, 1000, 4, 0, 1, 0xFF, 0xFF), 0);
    EXPECT_EQ(dot(399, 399), 4);

    // A smaller view port: coordinates count from its corner, dots outside it drop.
    ASSERT_EQ(view(100, 100, 199, 199), 0);
    ASSERT_EQ(line(0, 50, 200, 50, 2, 0, 1, 0xFF, 0xFF), 0);
    EXPECT_EQ(dot(99, 150), 0);
    EXPECT_EQ(dot(100, 150), 2);
    EXPECT_EQ(dot(199, 150), 2);
    EXPECT_EQ(dot(200, 150), 0);
    ASSERT_EQ(colours(7, 15), 0);
    ASSERT_EQ(graphics_rom_call(GCLS, block), 0);
    EXPECT_EQ(dot(150, 150), 7);
    EXPECT_EQ(dot(99, 99), 4);  // outside the view, still the old line

    EXPECT_EQ(view(10, 0, 9, 10), ILLEGAL);
    EXPECT_EQ(view(0, 0, 640, 399), ILLEGAL);
}

TEST_F(GraphicsRomTest, GetRefusesABufferTooSmallAndPutOnlyReplaces)
{
    // 10 x 3 dots: 2 whole bytes per plane row, 4 planes, 3 rows, 4-byte head.
    uint8_t image[28];
    std::memset(image, 0x77, sizeof image);
    uint16_t segment = machine_lend_segment(image, sizeof image);
    ASSERT_NE(segment, 0);
    put16(block + 0, 0);
    put16(block + 2, 0);
    put16(block + 4, 9);
    put16(block + 6, 2);
    put16(block + 8, 0);
    put16(block + 0x0A, segment);
    put16(block + 0x0C, 27);
    EXPECT_EQ(graphics_rom_call(GGET, block), ILLEGAL);
    EXPECT_EQ(image[0], 0x77);
    put16(block + 0x0C, 28);
    EXPECT_EQ(graphics_rom_call(GGET, block), 0);

    std::memset(block, 0, sizeof block);
    put16(block + 0, 50);
    put16(block + 6, segment);
    put16(block + 8, 28);
    block[0x0A] = 4;  // only put mode 0 is provided
    EXPECT_EQ(graphics_rom_call(GPUT1, block), ILLEGAL);
    put16(block + 6, 0);  // a null buffer
    block[0x0A] = 0;
    EXPECT_EQ(graphics_rom_call(GPUT1, block), ILLEGAL);
    machine_return_segment(segment);
    EXPECT_EQ(machine_far_address(segment, 0, 1), nullptr);
}

// Rectangles that run off the view port on each side, with widths that end
// inside an image byte: GGET takes 0 for the dots off the view port and 0 for
// the bits past the width, GPUT1 drops the dots that would land off it.
TEST_F(GraphicsRomTest, GetAndPutKeepTheirDotsWithinTheViewPort)
{
    struct Case {
        int x1, y1, x2, y2;  // taken, in view coordinates
        int put_x, put_y;    // where the image goes back
    } cases[] = {
        {-5, -3, 20, 4, 185, 97},     // off the left and top, put off the right and bottom
        {190, 95, 212, 104, -9, -2},  // off the right and bottom, put off the left and top
        {3, 10, 3, 10, 0, 0},         // one dot
        {-20, 0, -1, 1, 40, 40},      // nothing of it on the view port
        {0, 0, 63, 1, 64, 3},         // whole bytes only
    };
    constexpr int VX = 100, VY = 50, VW = 200, VH = 100;
    auto inside = [](int x, int y) { return x >= 0 && x < VW && y >= 0 && y < VH; };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rectangle from " << c.x1 << "," << c.y1);
        for (int y = 0; y < GRAPHICS_HEIGHT; y++)
            for (int x = 0; x < GRAPHICS_WIDTH; x++)
                machine.graphics[y][x] = static_cast<uint8_t>((x * 7 + y * 3) % 16);
        static uint8_t before[GRAPHICS_HEIGHT][GRAPHICS_WIDTH];
        std::memcpy(before, machine.graphics, sizeof before);
        ASSERT_EQ(view(VX, VY, VX + VW - 1, VY + VH - 1), 0);
        auto was = [&](int x, int y) { return inside(x, y) ? before[VY + y][VX + x] : 0; };

        uint8_t image[1024];
        std::memset(image, 0x5A, sizeof image);
        uint16_t segment = machine_lend_segment(image, sizeof image);
        put16(block + 0, c.x1);
        put16(block + 2, c.y1);
        put16(block + 4, c.x2);
        put16(block + 6, c.y2);
        put16(block + 8, 0);
        put16(block + 0x0A, segment);
        put16(block + 0x0C, sizeof image);
        ASSERT_EQ(graphics_rom_call(GGET, block), 0);
        int width = c.x2 - c.x1 + 1, height = c.y2 - c.y1 + 1, row_bytes = (width + 7) / 8;
        EXPECT_EQ(image[0] | image[1] << 8, width);
        EXPECT_EQ(image[2] | image[3] << 8, height);
        int wrong_bits = 0;
        for (int y = 0; y < height; y++) {
            for (int plane = 0; plane < 4; plane++) {
                for (int x = 0; x < 8 * row_bytes; x++) {
                    const uint8_t byte = image[4 + (y * 4 + plane) * row_bytes + x / 8];
                    bool bit = byte & (0x80 >> (x % 8));
                    bool want = x < width && (was(c.x1 + x, c.y1 + y) >> plane & 1);
                    wrong_bits += bit != want;
                }
            }
        }
        EXPECT_EQ(wrong_bits, 0);
        EXPECT_EQ(image[4 + 4 * row_bytes * height], 0x5A);  // nothing past the image

        std::memset(block, 0, sizeof block);
        put16(block + 0, c.put_x);
        put16(block + 2, c.put_y);
        put16(block + 6, segment);
        put16(block + 8, sizeof image);
        ASSERT_EQ(graphics_rom_call(GPUT1, block), 0);
        machine_return_segment(segment);
        int wrong_dots = 0;
        for (int y = 0; y < GRAPHICS_HEIGHT; y++) {
            for (int x = 0; x < GRAPHICS_WIDTH; x++) {
                int ix = x - VX - c.put_x, iy = y - VY - c.put_y;
                bool covered =
                    inside(x - VX, y - VY) && ix >= 0 && ix < width && iy >= 0 && iy < height;
                uint8_t want = covered ? was(c.x1 + ix, c.y1 + iy) : before[y][x];
                wrong_dots += dot(x, y) != want;
            }
        }
        EXPECT_EQ(wrong_dots, 0);
    }
}

TEST_F(GraphicsRomTest, ACharacterTheFontLacksShowsAsAnOutlinedCell)
{
    constexpr uint16_t unassigned = 0x2F21;  // row 15 of JIS X 0208 holds no characters
    ASSERT_EQ(font_glyph_wide(unassigned), nullptr);
    ASSERT_EQ(line(100, 100, 131, 131, 4, 2, 1, 4, 0), 0);  // something to draw over
    put16(block + 0, 100);
    put16(block + 2, 100);
    put16(block + 4, unassigned);
    block[6] = 0;
    block[7] = 1;
    block[8] = 6;
    block[9] = 1;
    ASSERT_EQ(graphics_rom_call(GPUT2, block), 0);
    EXPECT_EQ(dot(100, 100), 6);
    EXPECT_EQ(dot(115, 115), 6);
    EXPECT_EQ(dot(107, 107), 1);
    EXPECT_EQ(dot(116, 107), 4);  // the cell is 16 dots wide

    put16(block + 0, 116);
    block[7] = 0;  // colour switch 0: only the pattern's dots are set
    ASSERT_EQ(graphics_rom_call(GPUT2, block), 0);
    EXPECT_EQ(dot(116, 100), 6);
    EXPECT_EQ(dot(123, 107), 4);
}

}  // namespace
