// The temperature bars over the frame's graph column.
#include <cmath>
#include <cstring>
#include <optional>

#include "../pc98/graphics_fixture.h"
#include "screen/diary_state.h"
#include "screen/graph.h"
#include "screen/screen.h"

namespace {

constexpr uint8_t BLACK = 0, CYAN = 5, YELLOW = 6, FOREGROUND = 15;

int band_top(int row) { return 16 * (row - 1) - 1; }

class GraphTest : public GraphicsTest {
  protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        diary.today = Today{1993, 7, 5};
        diary.days_in_month = 31;
        for (int i = 0; i < 31; i++) diary.month_records[i].bar_end = 153;
        draw_frame();
    }
};

// The bar of text row `row` ends at bar_end: its right edge is yellow down the
// band's inner rows, inside is cyan, and right of it is black.
void expect_bar(int row, int bar_end)
{
    SCOPED_TRACE(testing::Message() << "bar of row " << row << " ending at " << bar_end);
    int top = band_top(row), middle = top + 8;
    for (int y = top + 1; y < top + 16; y++) {
        EXPECT_EQ(dot(153, y), YELLOW) << y;
        EXPECT_EQ(dot(bar_end, y), YELLOW) << y;
    }
    if (bar_end > 154) {
        EXPECT_EQ(dot(bar_end - 1, middle), CYAN);
    }
    if (bar_end < 292) {
        EXPECT_EQ(dot(bar_end + 1, middle), BLACK);
    }
}

TEST_F(GraphTest, AreaIsClearedInsideAnOutlineOfTheForegroundColour)
{
    draw_graph();
    for (int x : {153, 200, 293}) {
        EXPECT_EQ(dot(x, 62), FOREGROUND) << x;
        EXPECT_EQ(dot(x, 304), FOREGROUND) << x;
    }
    EXPECT_EQ(dot(293, 150), FOREGROUND);
    EXPECT_EQ(dot(200, 95), BLACK);  // a row rule, painted over
    EXPECT_EQ(dot(152, 150), YELLOW);
    EXPECT_EQ(dot(294, 150), YELLOW);
    EXPECT_EQ(dot(200, 61), BLACK);
}

TEST_F(GraphTest, BarsAreDrawnToTheirEndWithinTheScaleAndTheCorrectionIsKept)
{
    struct Case {
        int16_t stored, drawn;
    } cases[] = {{153, 153}, {223, 223}, {300, 293}, {0, 153}, {293, 293}, {-5, 153}, {154, 154}};
    for (int i = 0; i < 7; i++) diary.month_records[i].bar_end = cases[i].stored;
    diary.month_records[20].bar_end = 0;  // not on the first screen
    draw_graph();
    for (int i = 0; i < 7; i++) {
        expect_bar(5 + i, cases[i].drawn);
        EXPECT_EQ(diary.month_records[i].bar_end, cases[i].drawn) << "day " << i + 1;
    }
    EXPECT_EQ(diary.month_records[20].bar_end, 0);

    // The band of row 5 is y 63..79; 153 is a single yellow column.
    EXPECT_EQ(dot(200, 63), BLACK);
    EXPECT_EQ(dot(154, 70), BLACK);
    EXPECT_EQ(dot(153, 63), YELLOW);
    EXPECT_EQ(dot(153, 79), YELLOW);
    // Row 6's bar to 223: both edges and the rows it shares with its neighbours.
    EXPECT_EQ(dot(200, 79), YELLOW);
    EXPECT_EQ(dot(200, 95), YELLOW);
    EXPECT_EQ(dot(224, 87), BLACK);
}

TEST_F(GraphTest, RedrawOfTheCurrentBarErasesItsBandButNotColumn293)
{
    diary.month_records[1].bar_end = 280;  // row 6, longer than the new bar
    diary.month_records[2].bar_end = 293;  // row 7
    draw_graph();
    diary.month_records[2].bar_end = 200;
    diary.current_day = 2;
    diary.cursor_row = 7;
    redraw_current_bar();
    expect_bar(7, 200);
    int top = band_top(7);                 // 95
    EXPECT_EQ(dot(293, top + 8), YELLOW);  // the old full bar's edge stays
    EXPECT_EQ(dot(250, top + 8), BLACK);
    EXPECT_EQ(dot(250, top), BLACK);  // row 6's bar loses that stretch of its lower edge
    EXPECT_EQ(dot(190, top), YELLOW);
    EXPECT_EQ(dot(280, top - 8), YELLOW);  // the rest of row 6's bar stays
}

TEST_F(GraphTest, RedrawOfAScrolledInBarKeepsItWithinTheScale)
{
    struct Case {
        int16_t stored, drawn;
    } cases[] = {{0, 153}, {153, 153}, {250, 250}, {293, 293}, {300, 293}, {32767, 293}};
    for (const Case& c : cases) {
        draw_graph();
        diary.month_records[15].bar_end = c.stored;
        diary.current_day = 15;
        diary.cursor_row = 19;
        redraw_bar(18);
        expect_bar(19, c.drawn);
        EXPECT_EQ(diary.month_records[15].bar_end, c.drawn) << c.stored;
        EXPECT_EQ(dot(294, 295), YELLOW) << "nothing drawn past the graph";
    }
}

TEST_F(GraphTest, ScrollingADayMovesTheOtherBarsOneBandAndDrawsTheEnteringOne)
{
    auto end_of = [](int day) { return static_cast<int16_t>(160 + 8 * day); };

    // Forward: days 0..14 on the screen, day 15 enters on the last row.
    for (int i = 0; i < 16; i++) diary.month_records[i].bar_end = end_of(i);
    draw_graph();
    diary.current_day = 15;
    diary.cursor_row = 19;
    scroll_graph_forward();
    for (int row = 5; row <= 19; row++) expect_bar(row, end_of(row - 4));
    EXPECT_EQ(dot(200, 62), FOREGROUND);
    EXPECT_EQ(dot(200, 304), FOREGROUND);

    // Backward: days 1..15 on the screen, day 0 enters on the first row.
    for (int i = 0; i < 15; i++) diary.month_records[i].bar_end = end_of(i + 1);
    draw_graph();
    diary.month_records[0].bar_end = end_of(0);
    diary.current_day = 0;
    diary.cursor_row = 5;
    scroll_graph_backward();
    for (int row = 5; row <= 19; row++) expect_bar(row, end_of(row - 5));
    EXPECT_EQ(dot(200, 62), FOREGROUND);
    EXPECT_EQ(dot(200, 304), FOREGROUND);
}

}  // namespace
