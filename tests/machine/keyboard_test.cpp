// The keyboard as the BIOS and DOS keep it: the held-key table and its latch,
// the shift byte, host repeats, focus loss and the console input.
#include <gtest/gtest.h>

#include "edit/editor_services.h"
#include "host/script/script.h"

namespace {

class KeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_all_state(); }
};

// The table holds one bit a key, eight keys to a byte: the scan code's upper bits pick the byte,
// its low three the bit. SCAN_LEFT, found below as 08h in byte 7, is therefore scan code 3Bh.
bool held(const uint8_t table[16], uint8_t scan) { return table[scan >> 3] & (1 << (scan & 7)); }

// Drains the console input, so a second call gives only what has come since.
std::string console_bytes()
{
    std::string out;
    uint8_t b;
    while (console_input_take(&b)) out += static_cast<char>(b);
    return out;
}

TEST_F(KeyboardTest, AShortTapIsSeenByTheNextPollExactlyOnce)
{
    uint8_t table[16];
    keyboard_press(SCAN_BS, false);
    keyboard_release(SCAN_BS);
    // The key is up again by now; this poll still shows the press because it was latched, and uses
    // the latch up.
    keyboard_poll(table);
    EXPECT_TRUE(held(table, SCAN_BS));
    keyboard_poll(table);
    EXPECT_FALSE(held(table, SCAN_BS));
}

TEST_F(KeyboardTest, PressesAndReleasesChangeSingleBits)
{
    uint8_t table[16];
    keyboard_press(SCAN_LEFT, false);
    keyboard_press(SCAN_RIGHT, false);
    keyboard_poll(table);
    EXPECT_EQ(table[7], 0x18);  // ← and → share group 7
    keyboard_release(SCAN_LEFT);
    keyboard_poll(table);
    EXPECT_EQ(table[7], 0x10);

    // A byte the program wrote itself is kept until a key of it changes.
    keyboard_write_group(6, 0x10);
    keyboard_press(SCAN_ROLL_UP, false);
    keyboard_poll(table);
    // ROLL UP is bit 40h of group 6: 10h | 40h = 50h, and its release takes away just that bit.
    EXPECT_EQ(table[6], 0x50);
    keyboard_release(SCAN_ROLL_UP);
    keyboard_poll(table);
    EXPECT_EQ(table[6], 0x10);
}

TEST_F(KeyboardTest, AChordTappedBetweenPollsKeepsItsModifierForThatPoll)
{
    // Pressed and released while the editor sleeps (an error tone, say): the
    // poll that sees the latched key must see the shift state it came with.
    struct Case {
        uint8_t modifier, bit;
    } cases[] = {
        {SCAN_SHIFT, SHIFT_BIT_SHIFT}, {SCAN_GRPH, SHIFT_BIT_GRPH}, {SCAN_CTRL, SHIFT_BIT_CTRL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.modifier));
        // Each modifier starts afresh, with no latch or buffered key left from the one before.
        reset_all_state();
        keyboard_press(c.modifier, false);
        keyboard_press(SCAN_ROLL_UP, false);
        keyboard_release(SCAN_ROLL_UP);
        keyboard_release(c.modifier);
        // Both keys are up by now, so the modifier's bit can only come from what was kept at the
        // press.
        InputState first = poll_input(1);
        // Low byte the group, high byte its bits: group 6, bit 40h.
        EXPECT_EQ(first.key_word, 0x4006);
        EXPECT_EQ(first.aux_word, c.bit);
        EXPECT_EQ(poll_input(1), (InputState{0, 0}));
        EXPECT_EQ(machine.keyboard.shift, 0);
        // Scan code 1Dh over 61h, a small a: the modifier no longer counts.
        EXPECT_EQ(keyboard_key_code(SCAN_A), 0x1D61);
    }
}

TEST_F(KeyboardTest, HostRepeatFillsTheBufferButNeverRepressesAKey)
{
    uint8_t table[16];
    keyboard_press(SCAN_DOWN, false);
    keyboard_release(SCAN_DOWN);
    keyboard_poll(table);
    // The first poll uses up the tap's latch, so a bit seen after the repeat could only be the
    // repeat's doing.
    keyboard_poll(table);
    keyboard_press(SCAN_DOWN, true);  // a late repeat after the release
    keyboard_poll(table);
    EXPECT_FALSE(held(table, SCAN_DOWN));
    // The press and its repeat; polling the table takes neither out of the buffer.
    EXPECT_EQ(machine.keyboard.buffer_count, 2);
}

TEST_F(KeyboardTest, ShiftByteFollowsModifiersAndLocks)
{
    keyboard_press(SCAN_SHIFT, false);
    EXPECT_EQ(machine.keyboard.shift, SHIFT_BIT_SHIFT);
    EXPECT_EQ(keyboard_key_code(SCAN_A), 0x1D41);
    keyboard_release(SCAN_SHIFT);
    keyboard_press(SCAN_CAPS, false);
    keyboard_release(SCAN_CAPS);
    EXPECT_EQ(machine.keyboard.shift, SHIFT_BIT_CAPS);
    // CAPS turns over at each press and ignores the release, so a second press clears it.
    keyboard_press(SCAN_CAPS, false);
    EXPECT_EQ(machine.keyboard.shift, 0);
}

TEST_F(KeyboardTest, FocusLossReleasesEverything)
{
    uint8_t table[16];
    keyboard_press(SCAN_BS, false);
    keyboard_press(SCAN_CTRL, false);
    // Takes up both latched presses first, so the zeros below are about keys still held.
    keyboard_poll(table);
    keyboard_release_all();
    keyboard_poll(table);
    for (uint8_t b : table) EXPECT_EQ(b, 0);
    EXPECT_EQ(machine.keyboard.shift, 0);
}

TEST_F(KeyboardTest, TextReachesTheConsoleInputOnceAndInOrder)
{
    Script s;
    s.key_text(SCAN_A, "a").type("日記").stroke(SCAN_RETURN);
    run_scripted(s, [] {
        // The script's keys arrive while the program sleeps; the bytes wait in order until read
        // below.
        machine_sleep_us(1'000'000);
        return 0;
    });
    std::string expected = "a";
    expected += to_sjis("日記");
    expected += '\r';
    EXPECT_EQ(console_bytes(), expected);
}

TEST_F(KeyboardTest, CommittedTextWithNoKeyHeldShowsAsAHeldKeyOnce)
{
    uint8_t table[16];
    std::string text = to_sjis("体温");
    keyboard_type(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    keyboard_poll(table);
    // Only the group's byte is checked, not which of its eight keys is shown.
    EXPECT_NE(table[SCAN_SPACE >> 3], 0);
    keyboard_poll(table);
    EXPECT_EQ(table[SCAN_SPACE >> 3], 0);
    // The two polls left the text itself waiting in the console input.
    EXPECT_EQ(console_bytes(), text);
}

}  // namespace
