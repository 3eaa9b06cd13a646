// The keyboard BIOS calls: key codes, type-ahead, the flush, the beep, the
// whole-screen blank and the cursor switch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "host/script/script.h"
#include "pc98/keyboard.h"

namespace {

// Plays timed key taps from a Script while a lambda runs as the program, then checks what the
// keyboard calls returned. Keys that arrive while the program sleeps wait in the buffer; wait_key
// drops them and answers to a later key, but a close request outlasts that flush. Time is the
// script's own clock, so durations can be compared exactly. The tests at the end call the machine
// directly, without a script.
class KeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_all_state(); }
};

TEST_F(KeyboardTest, KeysDeliverTheCodesTheProgramTests)
{
    struct Case {
        uint8_t scan;
        uint16_t code;
    } cases[] = {
        {SCAN_ESC, KEY_ESC},       {SCAN_BS, KEY_BS},     {SCAN_TAB, KEY_TAB},
        {SCAN_RETURN, KEY_RETURN}, {SCAN_UP, KEY_UP},     {SCAN_LEFT, KEY_LEFT},
        {SCAN_RIGHT, KEY_RIGHT},   {SCAN_DOWN, KEY_DOWN}, {SCAN_A, 0x1D61},
    };
    for (const Case& c : cases) {
        Script s;
        s.tap(c.scan);
        uint16_t got = 0;
        run_scripted(s, [&] { return static_cast<int>(got = wait_key()); });
        EXPECT_EQ(got, c.code) << "scan " << int(c.scan);
    }
}

TEST_F(KeyboardTest, WaitKeyDropsKeysTypedAhead)
{
    Script s;
    // DOWN and RETURN come within the 20 ms sleep below and UP about 50 ms after them, so only UP
    // is still to come when wait_key starts.
    s.tap(SCAN_DOWN).wait_ms(5).tap(SCAN_RETURN).wait_ms(50).tap(SCAN_UP);
    uint16_t got = 0;
    run_scripted(s, [&] {
        machine_sleep_us(20'000);  // busy drawing while ↓ and RETURN arrive
        got = wait_key();
        return 0;
    });
    EXPECT_EQ(got, KEY_UP);
}

TEST_F(KeyboardTest, FlushOnAnEmptyBufferReturnsAtOnce)
{
    Script s;
    // UP is due only after 10 ms, so a flush that waited for a key would move the clock and make
    // after differ from before.
    s.wait_ms(10).tap(SCAN_UP);
    int64_t before = -1, after = -1;
    run_scripted(s, [&] {
        before = script_now_us();
        flush_keys();
        after = script_now_us();
        return 0;
    });
    EXPECT_EQ(before, after);
}

TEST_F(KeyboardTest, CloseRequestSurvivesTheFlushAndComesBackOnce)
{
    Script s;
    s.close().wait_ms(10).tap(SCAN_UP);
    uint16_t first = 0, second = 0;
    run_scripted(s, [&] {
        // At 5 ms the close request is already in and UP isn't, so the first wait_key has to get
        // past its own flush with the request intact.
        machine_sleep_us(5'000);
        first = wait_key();
        second = wait_key();
        return 0;
    });
    EXPECT_EQ(first, KEY_CLOSE_REQUEST);
    EXPECT_EQ(second, KEY_UP);
}

TEST_F(KeyboardTest, FlushingTheKeyBufferEmptiesTheConsoleInputToo)
{
    // The press and the typed byte go to separate places, the key buffer and the console input;
    // one flush has to empty both.
    keyboard_press(SCAN_A, false);
    keyboard_type(reinterpret_cast<const uint8_t*>("a"), 1);
    flush_keys();
    EXPECT_EQ(machine.keyboard.buffer_count, 0);
    uint8_t byte;
    EXPECT_FALSE(console_input_take(&byte));
}

TEST_F(KeyboardTest, BeepSoundsItsToneForItsCount)
{
    Script s;
    int16_t results[3] = {};
    int64_t elapsed = 0;
    run_scripted(s, [&] {
        // The count comes first, then the tone: 30,000 counts last 100,000 microseconds.
        results[0] = beep(30000, 4);
        elapsed = script_now_us();
        // A count of 0 is accepted and still logs a tone, of no duration; tone 8 is refused with 1
        // and logs nothing.
        results[1] = beep(0, 0);
        results[2] = beep(30000, 8);
        return 0;
    });
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 0);
    EXPECT_EQ(results[2], 1);
    ASSERT_EQ(machine.speaker.log.size(), 2u);             // tone 8 sounds nothing
    EXPECT_EQ(machine.speaker.log[0].frequency_hz, 2637);  // 2,457,600 / 932
    EXPECT_EQ(machine.speaker.log[0].duration_us, 100'000);
    EXPECT_EQ(elapsed, 100'000);  // waited out, on the clock
    EXPECT_EQ(machine.speaker.log[1].frequency_hz, 1760);
    EXPECT_EQ(machine.speaker.log[1].duration_us, 0);
}

TEST_F(KeyboardTest, BeepTonesAreAMajorScale)
{
    // whole, whole, half, whole, whole, whole, half: pitch ratios 2^(n/12)
    const int steps[7] = {2, 2, 1, 2, 2, 2, 1};
    for (int i = 0; i < 7; i++) {
        // The table holds clock divisors, so a higher tone has a smaller entry and this quotient
        // is the rise in pitch: a whole step is about 1.122, a half step 1.059. Whole-number
        // divisors can't hit these exactly, hence the tolerance.
        double ratio = double(beep_tones[i]) / beep_tones[i + 1];
        EXPECT_NEAR(ratio, std::pow(2.0, steps[i] / 12.0), 0.003) << i;
    }
}

TEST_F(KeyboardTest, ClearTextScreenLeavesHiddenBlanks)
{
    clear_text_screen();
    for (int i = 0; i < TEXT_CELLS; i++) {
        ASSERT_EQ(machine.text.chars[i], 0x20);
        // Bit 0 of a PC-98 text attribute makes a character visible; 80h leaves it clear, so the
        // cell stays hidden.
        ASSERT_EQ(machine.text.attrs[i], 0x80);
    }
}

TEST_F(KeyboardTest, CursorDisplaySwitch)
{
    // Hidden first, so that show_cursor has to turn the display on and can't pass on the state it
    // found.
    hide_cursor();
    EXPECT_FALSE(machine.text.cursor.display);
    show_cursor();
    EXPECT_TRUE(machine.text.cursor.display);
}

}  // namespace
