// Console output: Shift JIS at the cursor, row ends, control characters, copies.
#include <gtest/gtest.h>

#include "host/script/script.h"
#include "machine/jis.h"
#include "pc98/console.h"

namespace {

// Writes through the console calls and reads the outcome back from the text cells and the cursor.
// Each test starts from a reset machine. Columns run from 1 to 80 and rows from 1 to 25;
// console_move takes the column first and text_row the row first, while the cell arrays count from
// 0. The cursor advances past each character drawn, and a double-byte character is drawn only once
// its second byte is in.
class ConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_all_state(); }
};

TEST_F(ConsoleTest, WritesInTheConsoleAttributeAndLeavesTheCursorBehind)
{
    console_move(11, 5);
    console_write("36.5");
    EXPECT_EQ(text_row(5, 11, 14), "36.5");
    EXPECT_EQ(text_attr(11, 5), machine.text.console_attribute);
    EXPECT_EQ(console_column(), 15);
    EXPECT_EQ(console_row(), 5);
}

TEST_F(ConsoleTest, DoubleByteCharactersTakeTwoCellsAndNeverSplitAtTheEdge)
{
    std::string ni = to_sjis("日");
    console_move(79, 3);
    // Columns 79 and 80 just hold the character, so it stays on row 3 and the cursor wraps at once
    // to row 4.
    console_write(ni.c_str());
    EXPECT_EQ(text_row(3, 79, 80), ni);
    EXPECT_EQ(console_column(), 1);
    EXPECT_EQ(console_row(), 4);

    console_move(80, 6);
    console_write(ni.c_str());
    EXPECT_EQ(text_row(6, 80, 80), " ");  // column 80 untouched
    EXPECT_EQ(text_row(7, 1, 2), ni);
    EXPECT_EQ(console_column(), 3);
    EXPECT_EQ(console_row(), 7);

    // Row 7, column 1 is cell (7 - 1) * 80 + 0. Each half of the character has a word of its own.
    uint16_t left = machine.text.chars[6 * 80];
    EXPECT_TRUE(text_word_is_double(left));
    EXPECT_FALSE(text_word_is_right(left));
    EXPECT_EQ(text_word_jis(left), 0x467C);  // 日
    EXPECT_TRUE(text_word_is_right(machine.text.chars[6 * 80 + 1]));
}

TEST_F(ConsoleTest, LeadByteWaitsForItsSecondByteEvenAcrossAMove)
{
    std::string ni = to_sjis("日");
    console_move(5, 2);
    console_put(static_cast<uint8_t>(ni[0]));
    EXPECT_EQ(text_row(2, 5, 6), "  ");
    EXPECT_EQ(console_column(), 5);
    // A move to the same cell, so the test shows that moving doesn't drop the lead byte held from
    // the first console_put.
    console_move(5, 2);
    console_put(static_cast<uint8_t>(ni[1]));
    EXPECT_EQ(text_row(2, 5, 6), ni);
    EXPECT_EQ(console_column(), 7);
}

TEST_F(ConsoleTest, CarriageReturnLineFeedAndWrap)
{
    console_move(10, 22);
    console_write("   rule\r");
    EXPECT_EQ(console_column(), 1);
    EXPECT_EQ(console_row(), 22);
    // The line feed changes only the row and the carriage return only the column, so from (1, 22)
    // this ends at (1, 23).
    console_write("\n\r");
    EXPECT_EQ(console_column(), 1);
    EXPECT_EQ(console_row(), 23);
    console_move(79, 1);
    console_write("abc");
    EXPECT_EQ(text_row(1, 79, 80), "ab");
    EXPECT_EQ(text_row(2, 1, 1), "c");
}

TEST_F(ConsoleTest, GoingBelowTheLastRowScrollsUp)
{
    console_move(1, 25);
    // No row lies below 25, so the line feed shifts the text up to row 24 and opens a blank row
    // under it.
    console_write("bottom\n");
    EXPECT_EQ(text_row(24, 1, 6), "bottom");
    EXPECT_EQ(console_row(), 25);
    EXPECT_EQ(text_row(25, 1, 6), "      ");
}

TEST_F(ConsoleTest, MovesOffTheScreenAreIgnored)
{
    console_move(3, 4);
    // The first values outside each limit. A refused move keeps the whole old position: {81, 4}
    // doesn't stop at column 80.
    for (auto [c, r] : {std::pair{0, 4}, {81, 4}, {3, 0}, {3, 26}}) {
        console_move(c, r);
        EXPECT_EQ(console_column(), 3);
        EXPECT_EQ(console_row(), 4);
    }
}

TEST_F(ConsoleTest, FormatPrintsLikePrintf)
{
    console_move(1, 5);
    console_format(" %d %02d %02d %s", 93, 5, 7, "36.5");
    EXPECT_EQ(text_row(5, 1, 14), " 93 05 07 36.5");
}

TEST_F(ConsoleTest, CursorShapes)
{
    console_cursor_shape(2);
    EXPECT_TRUE(machine.text.cursor.display);
    EXPECT_EQ(machine.text.cursor.top, 12);
    EXPECT_EQ(machine.text.cursor.bottom, 15);
    console_cursor_shape(1);
    EXPECT_EQ(machine.text.cursor.top, 0);
    EXPECT_EQ(machine.text.cursor.bottom, 15);
    console_cursor_shape(0);
    EXPECT_FALSE(machine.text.cursor.display);
}

TEST_F(ConsoleTest, CopyBlockOverlapsLikeATemporaryCopy)
{
    console_move(38, 5);
    console_write("abcdef");
    // "abcde" moves to columns 39 to 43 and covers the f. Copying cell by cell from the left would
    // read cells already overwritten and give "aaaaaa".
    EXPECT_EQ(console_copy_block(38, 5, 42, 5, 39, 5), 1);  // one cell right
    EXPECT_EQ(text_row(5, 38, 44), "aabcde ");
    // Columns 40 to 44 now hold "bcde" and a blank, which land on 38 to 42; the e in column 43
    // lies outside the destination and stays.
    EXPECT_EQ(console_copy_block(40, 5, 44, 5, 38, 5), 1);  // two cells left
    EXPECT_EQ(text_row(5, 38, 44), "bcde e ");
}

TEST_F(ConsoleTest, CopyBlockRefusesEmptyOrOffScreenRectangles)
{
    console_move(1, 1);
    console_write("xyz");
    struct Case {
        // Source left, top, right and bottom, both edges included, then the destination's left and
        // top. Three cells from column 79 would reach 81.
        int l, t, r, b, dl, dt;
    } refused[] = {
        {5, 1, 4, 1, 1, 2},   // right edge left of the left edge
        {1, 2, 1, 1, 1, 3},   // bottom above top
        {1, 1, 3, 1, 79, 1},  // destination reaches past column 80
        {1, 1, 3, 1, 1, 26},  // destination below the screen
        {0, 1, 3, 1, 1, 2},   // source off the screen
    };
    for (const Case& c : refused) {
        EXPECT_EQ(console_copy_block(c.l, c.t, c.r, c.b, c.dl, c.dt), 0);
    }
    // A refusal must leave the screen alone, with no part of the block copied up to the edge.
    EXPECT_EQ(text_row(1, 1, 3), "xyz");
    EXPECT_EQ(text_row(2, 1, 3), "   ");
    EXPECT_EQ(text_row(1, 79, 80), "  ");
}

}  // namespace
