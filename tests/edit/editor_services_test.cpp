// The editor's services: the held-key poll, console input, the cursor form
// bytes, the error tone, cell blanking and Shift JIS byte classes.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "edit/editor_services.h"
#include "host/script/script.h"
#include "pc98/console.h"

namespace {

// Puts the simulated machine into a known state by pressing keys, typing text or filling the
// screen, calls one editor service, and checks its result and what it left in the machine. That
// state is global, so it is reset before each test, and the poll cases reset it again between
// themselves. Services that take time run inside run_scripted, and the script's clock then tells
// how long they took.
class EditorServicesTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_all_state(); }
};

struct PollCase {
    const char* name;
    std::vector<uint8_t> held;
    bool left, right;
    // The low byte of key_word is the key group and the high byte the bits held in it: LEFT 08h
    // and RIGHT 10h in group 7 give 1807h. The low byte of aux_word has 1 for SHIFT and 2 for
    // CAPS, the high byte 1 for the left button and 2 for the right. SHIFT shows there only when
    // another key is found, the buttons in either case.
    uint16_t key_word, aux_word;
};

TEST_F(EditorServicesTest, PollGivesTheFirstGroupWithAKeyTheShiftByteAndTheButtons)
{
    const PollCase cases[] = {
        {"nothing", {}, false, false, 0x0000, 0x0000},
        {"SHIFT alone counts as no key", {SCAN_SHIFT}, false, false, 0x0000, 0x0000},
        {"SHIFT with ROLL UP", {SCAN_SHIFT, SCAN_ROLL_UP}, false, false, 0x4006, 0x0001},
        {"left and right together", {SCAN_LEFT, SCAN_RIGHT}, false, false, 0x1807, 0x0000},
        {"the lower group wins", {SCAN_HELP, SCAN_ESC}, false, false, 0x0100, 0x0000},
        {"CAPS locked with F1", {SCAN_CAPS, SCAN_F1}, false, false, 0x040C, 0x0002},
        {"a button with no key", {}, true, false, 0x0000, 0x0100},
        {"both buttons with F10", {SCAN_F10}, true, true, 0x080D, 0x0300},
    };
    for (const PollCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The keys of the case before are never released, so without this they would count as held
        // here too.
        reset_all_state();
        for (uint8_t scan : c.held) keyboard_press(scan, false);
        keyboard_mouse(c.left, c.right);
        InputState state = poll_input(1);
        EXPECT_EQ(state.key_word, c.key_word);
        EXPECT_EQ(state.aux_word, c.aux_word);
    }
}

TEST_F(EditorServicesTest, PollEmptiesTheKeyBufferOnlyWhenAskedAndAKeyIsHeld)
{
    keyboard_press(SCAN_RETURN, false);
    // A nonzero argument leaves the waiting input alone; 0 empties both the key buffer and the
    // console input, provided a key is held.
    poll_input(1);
    EXPECT_EQ(machine.keyboard.buffer_count, 1);
    EXPECT_EQ(machine.keyboard.console_count, 1);  // its carriage return
    poll_input(0);
    EXPECT_EQ(machine.keyboard.buffer_count, 0);
    EXPECT_EQ(machine.keyboard.console_count, 0);

    // A tap: seen held by one poll, then gone; the buffer then stays.
    keyboard_press(SCAN_TAB, false);
    keyboard_release(SCAN_TAB);
    // RETURN has to go up as well: still held, it would make the last poll find a key and empty
    // the buffer.
    keyboard_release(SCAN_RETURN);
    EXPECT_EQ(poll_input(1).key_word, 0x8001);
    EXPECT_EQ(poll_input(0).key_word, 0x0000);
    EXPECT_EQ(machine.keyboard.buffer_count, 1);
}

TEST_F(EditorServicesTest, ConsoleInputReadsInOrderWaitingOrNot)
{
    EXPECT_EQ(read_waiting_char(), 0);
    // The length is passed because the text holds a zero byte in its middle.
    keyboard_type(reinterpret_cast<const uint8_t*>("ab\0c"), 4);
    EXPECT_EQ(read_waiting_char(), 'a');
    EXPECT_EQ(read_waiting_char(), 'b');
    EXPECT_EQ(read_waiting_char(), 0);  // a waiting 00h reads as nothing
    EXPECT_EQ(read_waiting_char(), 'c');

    keyboard_type(reinterpret_cast<const uint8_t*>("xy"), 2);
    keyboard_press(SCAN_A, false);
    flush_dos_input();
    EXPECT_EQ(read_waiting_char(), 0);
    EXPECT_EQ(machine.keyboard.buffer_count, 0);

    Script s;
    s.wait_ms(5).type("z");
    // Nothing is waiting at first, so read_char has to wait for the z, and returns at the very
    // moment it arrives.
    EXPECT_EQ(run_scripted(s, [] { return static_cast<int>(read_char()); }), 'z');
    EXPECT_EQ(script_now_us(), 5000);
}

struct FormCase {
    uint8_t display, blink, rate, top, bottom, last_line;
    // p1 is 80h for display plus last_line. p2 holds the rate's low two bits at the top, 20h for a
    // steady cursor, and the top line. p3 is the bottom line times 8 plus the rate's high three
    // bits. Rate 12 with bottom 15 gives 15 * 8 + 3 = 7Bh.
    uint8_t p1, p2, p3;
};

TEST_F(EditorServicesTest, CursorFormBytes)
{
    const FormCase cases[] = {
        {1, 1, 12, 0, 15, 15, 0x8F, 0x00, 0x7B},    // overwrite: a full block
        {1, 1, 12, 8, 15, 15, 0x8F, 0x08, 0x7B},    // insert: the lower half
        {0, 0, 12, 8, 15, 15, 0x0F, 0x28, 0x7B},    // hidden, steady
        {1, 2, 12, 8, 15, 15, 0x8F, 0x28, 0x7B},    // only 1 blinks
        {1, 1, 31, 0, 15, 15, 0x8F, 0xC0, 0x7F},    // rate's low bits in P2, high in P3
        {1, 1, 0x2D, 0, 15, 15, 0x8F, 0x40, 0x7B},  // rate kept to 5 bits
        {1, 1, 12, 20, 30, 15, 0x8F, 0x0F, 0x7B},   // lines brought down to L
        {1, 1, 12, 20, 30, 19, 0x93, 0x13, 0x9B},   // 20-line rows
    };
    for (const FormCase& c : cases) {
        // The casts make the bytes print as numbers; a uint8_t would be streamed as a character.
        SCOPED_TRACE(::testing::Message()
                     << int(c.rate) << " " << int(c.top) << " " << int(c.last_line));
        CursorFormBytes b =
            cursor_form_bytes(c.display, c.blink, c.rate, c.top, c.bottom, c.last_line);
        EXPECT_EQ(b.p1, c.p1);
        EXPECT_EQ(b.p2, c.p2);
        EXPECT_EQ(b.p3, c.p3);
    }
}

TEST_F(EditorServicesTest, SetCursorFormShowsWhatTheControllerWasGiven)
{
    machine.text.cursor.display = false;
    set_cursor_form(1, 1, 12, 8, 15);
    EXPECT_EQ(machine.text.cursor.form.p2, 0x08);
    // A reference to the live cursor, so the checks after the second call see its new values.
    const TextCursor& c = machine.text.cursor;
    EXPECT_TRUE(c.display);
    EXPECT_TRUE(c.blink);
    EXPECT_EQ(c.top, 8);
    EXPECT_EQ(c.bottom, 15);
    EXPECT_EQ(c.rate, 12);

    set_cursor_form(0, 0, 7, 0, 15);
    EXPECT_FALSE(c.display);
    EXPECT_FALSE(c.blink);
    EXPECT_EQ(c.top, 0);
    EXPECT_EQ(c.rate, 7);
}

// The controller's bytes are the machine's: a reset forgets them with the
// rest of the cursor, so a run after another starts from none.
TEST_F(EditorServicesTest, TheCursorFormBytesGoWithTheMachinesReset)
{
    set_cursor_form(1, 1, 12, 8, 15);
    // Without a nonzero byte beforehand, the zeros after the reset would prove nothing.
    ASSERT_NE(machine.text.cursor.form.p1, 0);
    machine_reset();
    EXPECT_EQ(machine.text.cursor.form.p1, 0);
    EXPECT_EQ(machine.text.cursor.form.p2, 0);
    EXPECT_EQ(machine.text.cursor.form.p3, 0);
}

TEST_F(EditorServicesTest, ErrorToneIs50Milliseconds)
{
    Script s;
    // The script has no events, yet the run gives 0: the tone's wait does not depend on any.
    EXPECT_EQ(run_scripted(s,
                           [] {
                               error_tone(2000);
                               return 0;
                           }),
              0);
    ASSERT_EQ(machine.speaker.log.size(), 1u);
    EXPECT_EQ(machine.speaker.log[0].frequency_hz, 2000);
    EXPECT_EQ(machine.speaker.log[0].duration_us, 50'000);
    EXPECT_EQ(script_now_us(), 50'000);  // it waits the tone out
}

// Columns and rows count from 1, so column 78 of row 25 is cell 24 * 80 + 77 = 1997, and three
// cells just reach the last one, 1999. A refused call returns -1 and writes nothing, not even the
// part that would fit; its range 0 to -1 matches no cell.
struct BlankCase {
    uint16_t column, row, count;
    int16_t result;
    int first_cell, last_cell;  // 0-based cells written
};

TEST_F(EditorServicesTest, BlankCellsWritesCharactersOnlyAndRefusesWhatLeavesTheScreen)
{
    const BlankCase cases[] = {
        {78, 25, 3, 0, 24 * 80 + 77, 24 * 80 + 79},
        {80, 1, 2, 0, 79, 80},  // on into the next row
        {1, 1, 2000, 0, 0, 1999},
        {80, 25, 2, -1, 0, -1},
        {1, 1, 0, -1, 0, -1},
        {81, 1, 1, -1, 0, -1},
        {1, 26, 1, -1, 0, -1},
        {1, 1, 2001, -1, 0, -1},
        {5, 5, 0xFFFF, -1, 0, -1},  // a negative difference
    };
    for (const BlankCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.column << "," << c.row << "," << c.count);
        // Both planes are filled anew, so that a stray write to any cell, or to an attribute,
        // shows.
        for (int i = 0; i < TEXT_CELLS; i++) {
            machine.text.chars[i] = 'x';
            machine.text.attrs[i] = 0x45;
        }
        EXPECT_EQ(blank_cells(c.column, c.row, c.count), c.result);
        for (int i = 0; i < TEXT_CELLS; i++) {
            bool blanked = i >= c.first_cell && i <= c.last_cell;
            ASSERT_EQ(machine.text.chars[i], blanked ? 0x0020 : 'x') << i;
            ASSERT_EQ(machine.text.attrs[i], 0x45) << i;
        }
    }
}

struct ByteTypeCase {
    std::string bytes;
    // One entry per byte: 0 for a single byte, 1 for a lead byte, 2 for its trail byte, and -1 for
    // a byte after a lead that cannot be a trail.
    std::vector<int16_t> types;
};

TEST_F(EditorServicesTest, ShiftJisByteTypes)
{
    const ByteTypeCase cases[] = {
        {"\x88\x9F\x41", {1, 2, 0}},
        {"\x88\x20", {1, -1}},
        {"a\xE0\x40", {0, 1, 2}},
        // Lead-range bytes pair up from the left: 88 88 | 88 41.
        {"\x88\x88\x88\x41", {1, 2, 1, 2}},
        {"\x9F\x9F\x9F", {1, 2, 1}},
        {"\xA0\xDF\xFD", {0, 0, 0}},  // half-width kana and bytes past FCh
    };
    for (const ByteTypeCase& c : cases) {
        auto* text = reinterpret_cast<const uint8_t*>(c.bytes.c_str());
        for (size_t i = 0; i < c.types.size(); i++) {
            // The whole text goes in with the index because a byte's type depends on those before
            // it: in 88 88 88 41 the same 88h is lead, trail and lead again. A lead byte at the
            // very end still counts as 1.
            EXPECT_EQ(sjis_byte_type(text, static_cast<uint16_t>(i)), c.types[i])
                << ::testing::PrintToString(c.bytes) << " at " << i;
        }
    }
}

}  // namespace
