// Attribute fills, blanks and row moves on the text planes.
#include <gtest/gtest.h>

#include "host/script/script.h"
#include "machine/jis.h"
#include "pc98/console.h"
#include "pc98/text_screen.h"

namespace {

uint8_t attr(int column, int row) { return text_attr(column, row); }
// Columns and rows count from 1, the array from 0: (1, 1) is index 0 and (80, 25) is index 1999.
uint16_t word(int column, int row) { return machine.text.chars[(row - 1) * 80 + column - 1]; }

class TextScreenTest : public ::testing::Test {
  protected:
    // The tests count on this reset: a cell nobody has filled since then reads attribute 0xE1.
    void SetUp() override { reset_all_state(); }
};

TEST_F(TextScreenTest, StylesGiveTheirAttributeBytes)
{
    // The colour's low three bits land in bits 5 to 7 above a set bit 0; style 1 adds 4 and style
    // 2 adds 2. Colour 14 therefore gives the same byte as 6: 6 * 32 + 1 + 6 = 0xC7 with style 3.
    struct Case {
        uint8_t colour;
        uint16_t style;
        uint8_t expected;
    } cases[] = {
        {6, 0, 0xC1}, {6, 1, 0xC5},  {6, 2, 0xC3}, {6, 3, 0xC7},
        {0, 0, 0x01}, {14, 3, 0xC7}, {7, 0, 0xE1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fill_attributes(3, 2, 1, c.colour, c.style), 0);
        EXPECT_EQ(attr(3, 2), c.expected) << "colour " << int(c.colour) << " style " << c.style;
    }
}

TEST_F(TextScreenTest, BadStyleWritesNothing)
{
    for (uint16_t style : {uint16_t(4), uint16_t(0xFFFF) /* -1 */}) {
        EXPECT_EQ(fill_attributes(1, 1, 10, 6, style), -1);
        for (int c = 1; c <= 10; c++) EXPECT_EQ(attr(c, 1), 0xE1);
    }
}

TEST_F(TextScreenTest, CountsRunForwardsBackwardsAndAcrossRowEnds)
{
    // A negative count runs left and includes the starting cell: -3 from column 10 covers 8 to 10.
    EXPECT_EQ(fill_attributes(10, 5, -3, 6, 3), 0);
    EXPECT_EQ(attr(7, 5), 0xE1);
    for (int c = 8; c <= 10; c++) EXPECT_EQ(attr(c, 5), 0xC7);
    EXPECT_EQ(attr(11, 5), 0xE1);

    fill_attributes(79, 6, 4, 6, 0);  // 79, 80, then 1 and 2 of row 7
    EXPECT_EQ(attr(79, 6), 0xC1);
    EXPECT_EQ(attr(80, 6), 0xC1);
    EXPECT_EQ(attr(1, 7), 0xC1);
    EXPECT_EQ(attr(2, 7), 0xC1);
    EXPECT_EQ(attr(3, 7), 0xE1);

    // A zero count is a success that touches nothing, not even the starting cell.
    EXPECT_EQ(fill_attributes(5, 5, 0, 6, 3), 0);
    EXPECT_EQ(attr(5, 5), 0xE1);
}

TEST_F(TextScreenTest, FillLeavesCharactersAlone)
{
    console_move(1, 3);
    console_write("AB");
    fill_attributes(1, 3, 2, 6, 3);
    EXPECT_EQ(text_row(3, 1, 2), "AB");
}

TEST_F(TextScreenTest, ClearCellsBlanksDoubleByteTextAndDropsCellsPastTheScreen)
{
    console_move(1, 21);
    console_write("X");
    console_move(2, 21);
    console_write(to_sjis("日記").c_str());
    // The start is index 20 * 80 + 1 = 1601, which leaves 399 of the 2000 cells; 480 - 399 = 81.
    clear_cells(2, 21, 480);  // reaches 81 cells past the last one
    EXPECT_EQ(text_row(21, 1, 1), "X");
    EXPECT_EQ(attr(1, 21), 0xE1);
    for (int row = 21; row <= 25; row++) {
        for (int column = (row == 21 ? 2 : 1); column <= 80; column++) {
            EXPECT_EQ(word(column, row) & 0xFF, 0) << column << "," << row;
            EXPECT_EQ(attr(column, row), 0x01);
        }
    }
    // Cleared cells hold 0, yet text_row gives them back as spaces.
    EXPECT_EQ(text_row(21, 2, 5), "    ");
}

TEST_F(TextScreenTest, RowMovesOverlapBothWays)
{
    for (int row = 1; row <= 25; row++) {
        console_move(1, row);
        console_format("row%02d", row);
        // Neighbouring rows get different colours, so an attribute left behind by a move shows up.
        fill_attributes(1, row, 1, static_cast<uint8_t>(row % 8), 0);
    }
    // Arguments are destination, source and count. Moving up must copy the top row first, or rows
    // would be overwritten before they are read.
    move_text_rows(4, 5, 14);  // 0-based rows 5..18 up to 4..17
    for (int row = 5; row <= 18; row++) {
        char expected[8];
        std::snprintf(expected, sizeof expected, "row%02d", row + 1);
        EXPECT_EQ(text_row(row, 1, 5), expected);
        EXPECT_EQ(attr(1, row), ((row + 1) % 8) * 32 + 1);
    }
    EXPECT_EQ(text_row(19, 1, 5), "row19");  // the source's last row stays

    // Moving down needs the opposite order: from the top, "row06" would be repeated all the way
    // down.
    move_text_rows(5, 4, 14);               // and back down
    EXPECT_EQ(text_row(5, 1, 5), "row06");  // 0-based row 4 keeps the old row 5
    for (int row = 6; row <= 19; row++) {
        char expected[8];
        std::snprintf(expected, sizeof expected, "row%02d", row);
        EXPECT_EQ(text_row(row, 1, 5), expected);
    }
}

}  // namespace
