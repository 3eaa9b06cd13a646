// A key that moves the highlight or the editor's cursor is answered by a
// frame that shows it where it went, whatever phase the blink was in: the
// frames are composed as the window composes them, the moment after the key.
#include <vector>

#include "diary_fixture.h"

namespace {

using BlinkRestartTest = DiaryTest;

constexpr uint32_t YELLOW = 0xFFFF00;

// One blink phase of the program's cursor form (rate 12): 2 x 12 frames of
// the 56.4 Hz display. Blinking text hides in the fourth phase of four, a
// blinking cursor in every second one.
constexpr double PHASE_US = 24 / 56.4 * 1e6;
constexpr int64_t in_phase(int phase) { return static_cast<int64_t>((phase + 0.5) * PHASE_US); }

// The frame that answers a key: the editor acts on it within a few of its
// passes (1/600 s each).
constexpr int64_t answer_us = 5000;

std::vector<uint32_t> frame_now()
{
    std::vector<uint32_t> pixels(GRAPHICS_WIDTH * GRAPHICS_HEIGHT);
    compose_frame(pixels.data(), script_now_us());
    return pixels;
}

uint32_t middle_of_cell(const std::vector<uint32_t>& pixels, int column, int row)
{
    int x = (column - 1) * CELL_WIDTH + CELL_WIDTH / 2, y = (row - 1) * CELL_HEIGHT + 12;
    return pixels[y * GRAPHICS_WIDTH + x];
}

// The cursor's cell looks otherwise than it would without the cursor.
bool cursor_drawn()
{
    std::vector<uint32_t> with = frame_now();
    TextCursor& cursor = machine.text.cursor;
    bool display = cursor.display;
    cursor.display = false;
    std::vector<uint32_t> without = frame_now();
    cursor.display = display;
    int x = (cursor.column - 1) * CELL_WIDTH, top = (cursor.row - 1) * CELL_HEIGHT;
    for (int y = top; y < top + CELL_HEIGHT; y++)
        for (int i = x; i < x + CELL_WIDTH; i++)
            if (with[y * GRAPHICS_WIDTH + i] != without[y * GRAPHICS_WIDTH + i]) return true;
    return false;
}

// Keys pressed at given moments of the timeline, from its start.
struct TimedKey {
    uint8_t scan;
    int64_t at_us;
};

void press_at(Script& s, int64_t* now_us, const TimedKey& key, const std::function<void()>& check)
{
    s.wait_us(key.at_us - *now_us).press(key.scan).wait_us(answer_us).check(check);
    s.wait_ms(40).release(key.scan);
    *now_us = key.at_us + answer_us + 40'000;
}

TEST_F(BlinkRestartTest, AMovedHighlightShowsInTheFrameThatAnswersTheKey)
{
    // Day 1's temperature cell is highlighted at the start. Each ↓ lands in
    // another phase of the clock the start began; the last ones scroll,
    // the highlight staying on the bottom row over another day.
    std::vector<TimedKey> keys;
    for (int phase = 0; phase < 4; phase++) keys.push_back({SCAN_DOWN, in_phase(phase)});
    for (int i = 0; i < 11; i++) keys.push_back({SCAN_DOWN, in_phase(4) + i * 80'000});
    for (int phase = 8; phase < 12; phase++) keys.push_back({SCAN_DOWN, in_phase(phase)});
    Script s;
    int64_t now = 0;
    int moves = 0;
    for (const TimedKey& key : keys) {
        int row = moves < 14 ? 6 + moves : 19;
        moves++;
        press_at(s, &now, key, [row, moves] {
            EXPECT_EQ(text_attr(11, row), marked) << "move " << moves;
            EXPECT_EQ(middle_of_cell(frame_now(), 11, row), YELLOW) << "move " << moves;
        });
    }
    s.check([] { EXPECT_EQ(diary.current_day, 19); });
    EXPECT_EQ(run_on(s), SCRIPT_ENDED);
}

TEST_F(BlinkRestartTest, TheEditorsCursorShowsWhereTheKeyTookItAndInItsNewForm)
{
    // "abcd" typed into day 1's diary cell, then keys that move the cursor or
    // change its form, each in a phase where the clock of the start hid it.
    Script s;
    s.stroke(SCAN_RIGHT).stroke(SCAN_RIGHT).stroke(SCAN_RETURN).wait_ms(400).type("abcd");
    int64_t now = 3 * 80'000 + 400'000;
    const TimedKey keys[] = {
        {SCAN_LEFT, in_phase(3)},   // to the d
        {SCAN_INS, in_phase(5)},    // the block of overwriting
        {SCAN_BS, in_phase(7)},     // the c blanked, the cursor on it
        {SCAN_RIGHT, in_phase(9)},  // on to the d
    };
    const int columns[] = {41, 41, 40, 41};
    for (size_t i = 0; i < std::size(keys); i++) {
        int column = columns[i];
        press_at(s, &now, keys[i], [column, i] {
            EXPECT_EQ(machine.text.cursor.column, column) << "key " << i;
            EXPECT_TRUE(cursor_drawn()) << "key " << i;
        });
    }
    s.check([] { EXPECT_EQ(text_row(5, 38, 41), "ab d"); });
    EXPECT_EQ(run_on(s), SCRIPT_ENDED);
}

}  // namespace
