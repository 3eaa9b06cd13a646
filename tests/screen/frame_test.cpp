// The frame and title at the dots where they belong.
#include "../pc98/graphics_fixture.h"
#include "screen/diary_state.h"
#include "screen/graph.h"
#include "screen/screen.h"

namespace {

class FrameTest : public GraphicsTest {
  protected:
    // The frame shows today's date, so it must be set before draw_frame, with the year in full.
    void draw(int year, int month, int day)
    {
        diary.today.year = static_cast<int16_t>(year);
        diary.today.month = static_cast<uint8_t>(month);
        diary.today.day = static_cast<uint8_t>(day);
        draw_frame();
    }
};

constexpr uint8_t BLACK = 0, BLUE = 1, RED = 2, MAGENTA = 3, CYAN = 5, YELLOW = 6;

struct Dot {
    int x, y;
    uint8_t colour;
    const char* what;
};

TEST_F(FrameTest, BoxesAndBordersLieAtTheirDots)
{
    draw(1993, 12, 31);
    // Many dots stand in pairs across an edge, so a box one dot too large or small fails. At y 25
    // the shadow is blue at x 7 and 637 but black at 6 and 638, five dots beyond the bar's right
    // edge at 632.
    const Dot dots[] = {
        {500, 0, YELLOW, "title bar, top edge"},
        {500, 18, YELLOW, "title bar, bottom edge"},
        {632, 10, YELLOW, "title bar, right edge"},
        {500, 10, CYAN, "title bar, inside"},
        {500, 19, BLUE, "shadow under the bar"},
        {633, 8, BLUE, "shadow's top right"},
        {637, 25, BLUE, "shadow's lower right corner"},
        {7, 25, BLUE, "shadow's lower left corner"},
        {6, 25, BLACK, "left of the shadow"},
        {638, 20, BLACK, "right of the shadow"},
        {100, 26, BLACK, "below the shadow"},
        {0, 47, YELLOW, "left border"},
        {3, 305, YELLOW, "left border's foot"},
        {4, 200, BLACK, "inside the left border"},
        {632, 100, YELLOW, "right border"},
        {639, 305, YELLOW, "right border's foot"},
        {631, 100, BLACK, "inside the right border"},
        {320, 44, YELLOW, "top border"},
        {320, 46, YELLOW, "top border"},
        {320, 43, BLACK, "above the top border"},
        {320, 304, YELLOW, "bottom border"},
        {320, 306, YELLOW, "bottom border"},
        {320, 307, BLACK, "below the bottom border"},
        {300, 62, YELLOW, "heading rule"},
        {300, 61, BLACK, "above the heading rule"},
        {0, 318, YELLOW, "help panel, corner"},
        {639, 399, YELLOW, "help panel, corner"},
        {320, 318, YELLOW, "help panel, top edge"},
        {320, 350, BLUE, "help panel, inside"},
        {320, 317, BLACK, "above the help panel"},
        {7, 320, BLUE, "left of the help heading"},
        {168, 320, BLUE, "right of the help heading"},
    };
    for (const Dot& d : dots)
        EXPECT_EQ(dot(d.x, d.y), d.colour) << d.what << " at " << d.x << ", " << d.y;
}

TEST_F(FrameTest, ColumnSeparatorsRunFromTheHeadingsToTheLastRow)
{
    draw(1993, 12, 31);
    // Each separator is two dots wide, such as x 74 and 75. The heights are the first below the
    // top border, one between, and the last above the bottom border. The list needs a single type,
    // hence int{BAR_FULL}.
    for (int left :
         {74, 122, BAR_START - 1, int{BAR_FULL}}) {  // the graph column between the last two
        for (int y : {47, 150, 303}) {
            EXPECT_EQ(dot(left, y), YELLOW) << left << ", " << y;
            EXPECT_EQ(dot(left + 1, y), YELLOW) << left + 1 << ", " << y;
        }
        // y 150 lies between the dotted rules at 143 and 159, so a rule's dots cannot be taken for
        // a separator that is too wide.
        EXPECT_EQ(dot(left - 1, 150), BLACK) << left - 1;
        EXPECT_EQ(dot(left + 2, 150), BLACK) << left + 2;
    }
}

TEST_F(FrameTest, EveryDayRowHasADottedRuleAndTwoSlashStrokes)
{
    draw(1993, 12, 31);
    for (int i = 1; i <= 15; i++) {
        // The rules lie 16 dots apart, one to a text row: 79 for the first day row, 303 for the
        // fifteenth, just above the bottom border at 304.
        int y = 16 * i + 63;
        SCOPED_TRACE(testing::Message() << "rule at y " << y);
        // Every other dot, away from the separators.
        for (int x = 160; x < 280; x++) {
            EXPECT_TRUE(dot(x, y) == YELLOW || dot(x, y) == BLACK) << x;
            // Two colours and no two neighbours alike means strict alternation, whichever colour
            // comes first.
            EXPECT_NE(dot(x, y), dot(x + 1, y)) << x;
        }
        for (int x = 300; x < 620; x += 2) EXPECT_NE(dot(x, y), dot(x + 1, y)) << x;
        EXPECT_EQ(dot(200, y - 1), BLACK);
        EXPECT_EQ(dot(200, y + 1), i == 15 ? YELLOW : BLACK);  // the last rule sits on the border

        // Strokes from upper right to lower left in text columns 4 and 7.
        int top = 16 * i + 52;
        // In the first row top is 68, so the left stroke runs from (30, 68) down to (23, 75),
        // clear of the rule at 79. Text columns 4 and 7 are blanks in a date such as " 93 05 01".
        // The opposite corners must be black, so a stroke leaning the other way fails.
        for (int right : {30, 54}) {
            EXPECT_EQ(dot(right, top), YELLOW) << right;
            EXPECT_EQ(dot(right - 7, top + 7), YELLOW) << right;
            EXPECT_EQ(dot(right - 7, top), BLACK) << right;
            EXPECT_EQ(dot(right, top + 7), BLACK) << right;
            EXPECT_EQ(dot(right + 1, top), BLACK) << right;
            EXPECT_EQ(dot(right - 8, top + 7), BLACK) << right;
        }
    }
}

TEST_F(FrameTest, TextsSitInTheirCellsInTheirColours)
{
    draw(1993, 12, 31);
    // A text cell is 8 dots wide and 16 high, so 48 columns take x 0 to 383. The dots at (0, 0)
    // and (384, 10) show the bar itself going on right outside the text.
    EXPECT_TRUE(only_colours(0, 1, 383, 16, RED, CYAN)) << "title, 48 columns from (0, 1)";
    EXPECT_EQ(dot(0, 0), YELLOW);
    EXPECT_EQ(dot(384, 10), CYAN);
    EXPECT_TRUE(only_colours(8, 312, 167, 327, YELLOW, MAGENTA)) << "help heading";
    EXPECT_TRUE(only_colours(8, 318, 167, 318, MAGENTA, YELLOW))
        << "the heading cuts the panel's edge";
    // Four cells from x 19 end at 50. Only 15 dot rows are looked at, since the sixteenth, y 62,
    // belongs to the heading rule.
    EXPECT_TRUE(only_colours(19, 47, 50, 61, YELLOW, BLACK)) << "heading of the date column";
    EXPECT_TRUE(only_colours(560, 28, 639, 43, YELLOW, BLUE)) << "date 1993.12.31 ends at x 639";
}

TEST_F(FrameTest, ShortDateEndsEarlier)
{
    draw(1993, 5, 7);
    // The date starts at x 560 whatever its length, and month and day get no leading zero: 8 cells
    // of 8 dots end at 623.
    EXPECT_TRUE(only_colours(560, 28, 623, 43, YELLOW, BLUE)) << "1993.5.7, 8 cells";
    for (int y = 28; y <= 43; y++)
        for (int x = 624; x < 640; x++) ASSERT_EQ(dot(x, y), BLACK) << x << ", " << y;
}

TEST_F(FrameTest, TextsShowTheFontsPatterns)
{
    require_font();
    draw(1993, 12, 31);
    EXPECT_TRUE(
        shows_text(to_sjis("育児日記＆基礎体温   ＮＯＲＥＬ         VER 1.00"), 0, 1, RED, CYAN));
    EXPECT_TRUE(shows_text(to_sjis("【のるえとのお約束】"), 8, 312, YELLOW, MAGENTA));
    EXPECT_TRUE(shows_text("1993.12.31", 560, 28, YELLOW, BLUE));
    // The headings' last dot row is under the heading rule.
    EXPECT_TRUE(shows_text(to_sjis("日付"), 19, 47, YELLOW, BLACK, 15));
    EXPECT_TRUE(shows_text(to_sjis("体温"), 81, 47, YELLOW, BLACK, 15));
    EXPECT_TRUE(shows_text("SEX", 126, 47, YELLOW, BLACK, 15));
    EXPECT_TRUE(shows_text(to_sjis("グラフ"), 200, 47, YELLOW, BLACK, 15));
    EXPECT_TRUE(shows_text(to_sjis("日          記"), 411, 47, YELLOW, BLACK, 15));

    // This draws after the longer date, but compares only the eight cells of the new one;
    // ShortDateEndsEarlier checks the space behind a short date.
    draw(1993, 5, 7);
    EXPECT_TRUE(shows_text("1993.5.7", 560, 28, YELLOW, BLUE));
}

}  // namespace
