// The line editor's pass loop: entry, the keys that end an edit, the repeat
// and settle counts, cursor moves and deletions over Shift JIS text.
#include <algorithm>
#include <functional>
#include <vector>

#include "edit_fixture.h"

namespace {

using LineEditorTest = EditorTest;

Script& repeat_stroke(Script& s, uint8_t scan, int times)
{
    for (int i = 0; i < times; i++) s.stroke(scan);
    return s;
}

const std::string nichi = to_sjis("日");
const std::string hon = to_sjis("本");

TEST_F(LineEditorTest, TheReturnThatOpenedTheEditIsNotTaken)
{
    // Held at entry, with its carriage return waiting in the console input.
    keyboard_press(SCAN_RETURN, false);
    Script s;
    s.wait_ms(100).release(SCAN_RETURN).wait_ms(100).type("7");
    EXPECT_EQ(edit(s, "36.5", 5, EDIT_MODE_NUMERIC), SCRIPT_ENDED);
    EXPECT_EQ(bytes(2), std::string("7\0", 2));  // typed, not finished by the old 0Dh

    keyboard_press(SCAN_RETURN, false);
    Script again;
    again.wait_ms(100).release(SCAN_RETURN).wait_ms(600).stroke(SCAN_RETURN);
    EXPECT_EQ(edit(again, "36.5", 5, EDIT_MODE_NUMERIC), 0);
    EXPECT_EQ(returned_at, 700'000);  // the second press, not the first
}

TEST_F(LineEditorTest, EscapeCancelsAtTheStartAndEmptiesFurtherRight)
{
    Script s = settled();
    s.stroke(SCAN_ESC);
    EXPECT_EQ(edit(s, "36.5", 5, EDIT_MODE_NUMERIC), 2);
    EXPECT_EQ(text(), "36.5");
    EXPECT_EQ(screen(5), "36.5 ");

    Script right = settled();
    right.stroke(SCAN_RIGHT).stroke(SCAN_ESC);
    EXPECT_EQ(edit(right, "36.5", 5, EDIT_MODE_NUMERIC), 27);
    EXPECT_EQ(bytes(6), std::string(6, '\0'));
    EXPECT_EQ(screen(5), "     ");
    EXPECT_EQ(line_editor.edit_pos, 1);

    // The diary keeps its cursor from the last edit, so ESC at once empties it.
    line_editor.edit_pos = 3;
    Script diary = settled();
    diary.stroke(SCAN_ESC);
    EXPECT_EQ(edit(diary, "abcdef", 40, EDIT_MODE_TEXT), 27);
    EXPECT_EQ(text(), "");
    EXPECT_EQ(line_editor.edit_pos, 3);
}

struct TabCase {
    const char* name;
    int64_t press_at_us;
    uint16_t kept_pos;
    const char* text;
    int result;
    int64_t returns_at_us;
};

TEST_F(LineEditorTest, TabWaitsForTheEntrySettleThenEndsTheEdit)
{
    const TabCase cases[] = {
        // Held from pass 51 on, which runs at the press: nothing until the
        // settle of 200 passes has run out.
        {"early", 50 * EDITOR_PASS_US + 1, 0, "abc", 9,
         50 * EDITOR_PASS_US + 1 + 149 * EDITOR_PASS_US},
        {"late", 500 * EDITOR_PASS_US, 0, "abc", 9, 500 * EDITOR_PASS_US},
        {"empty text", 500 * EDITOR_PASS_US, 0, "", 9, 500 * EDITOR_PASS_US},
        {"cursor inside", 500 * EDITOR_PASS_US, 2, "abc", 27, 500 * EDITOR_PASS_US},
    };
    for (const TabCase& c : cases) {
        SCOPED_TRACE(c.name);
        line_editor.edit_pos = c.kept_pos;
        Script s;
        s.wait_us(c.press_at_us).press(SCAN_TAB);
        EXPECT_EQ(edit(s, c.text, 40, EDIT_MODE_TEXT), c.result);
        EXPECT_EQ(returned_at, c.returns_at_us);
        EXPECT_EQ(text(), c.result == 27 ? "" : c.text);
    }
}

struct RepeatCase {
    const char* name;
    uint8_t scan;
    uint16_t start_pos;
    int interval;  // passes between repeats after the first 301
};

// Actions done so far: characters deleted (blank cells of the 12), or cells
// the cursor moved.
int actions_of(const RepeatCase& c, int cursor, const std::string& screen)
{
    switch (c.scan) {
    case SCAN_LEFT: return c.start_pos - cursor;
    case SCAN_RIGHT: return cursor - c.start_pos;
    default: return static_cast<int>(std::count(screen.begin(), screen.end(), ' '));
    }
}

TEST_F(LineEditorTest, HeldKeysActAtOnceAfter301PassesThenAtTheirInterval)
{
    const RepeatCase cases[] = {
        {"BS", SCAN_BS, 12, 41},
        {"DEL", SCAN_DEL, 0, 21},
        {"left", SCAN_LEFT, 12, 21},
        {"right", SCAN_RIGHT, 0, 21},
    };
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(c.name);
        line_editor.edit_pos = c.start_pos;
        // Pass k after the press runs at k passes from it: look half-way on.
        const std::pair<int, int> looks[] = {
            {0, 1},
            {300, 1},
            {301, 2},
            {301 + c.interval - 1, 2},
            {301 + c.interval, 3},
            {301 + 2 * c.interval, 4},
        };
        Script s = settled();
        s.press(c.scan);
        int64_t since_press = 0;
        for (const auto& look : looks) {
            int pass = look.first, count = look.second;
            int64_t at = pass * EDITOR_PASS_US + EDITOR_PASS_US / 2;
            s.wait_us(at - since_press).check([this, c, pass, count] {
                SCOPED_TRACE(pass);
                EXPECT_EQ(actions_of(c, cursor(), screen(12)), count);
            });
            since_press = at;
        }
        // Released until the settle is over and pressed again: acts at once.
        s.release(c.scan).wait_ms(200).press(c.scan).wait_us(EDITOR_PASS_US / 2);
        s.check([this, c] { EXPECT_EQ(actions_of(c, cursor(), screen(12)), 5); });
        s.release(c.scan);
        machine.speaker.log.clear();
        EXPECT_EQ(edit(s, "abcdefghijkl", 40, EDIT_MODE_TEXT), SCRIPT_ENDED);
        EXPECT_EQ(tones(), 0u);
    }
}

TEST_F(LineEditorTest, AnArrowPressedAgainWithinItsSettleGoesOnCounting)
{
    // The move's settle is 60 passes; a second press inside it continues the
    // first one's countdown instead of moving at once.
    line_editor.edit_pos = 0;
    Script s = settled();
    s.press(SCAN_RIGHT).wait_passes(10).release(SCAN_RIGHT).wait_passes(20).press(SCAN_RIGHT);
    // 10 passes held before, so the repeat comes after 291 more.
    s.wait_us(290 * EDITOR_PASS_US + EDITOR_PASS_US / 2).check([this] { EXPECT_EQ(cursor(), 1); });
    s.wait_passes(1).check([this] { EXPECT_EQ(cursor(), 2); }).release(SCAN_RIGHT);
    EXPECT_EQ(edit(s, "abcdef", 40, EDIT_MODE_TEXT), SCRIPT_ENDED);
}

TEST_F(LineEditorTest, ReturnCountsOnlyAfterAPassWithNoKeyHeld)
{
    // Pressed while the up arrow is still held after its step: ignored, and
    // still ignored once the arrow is let go, until RETURN goes down again.
    Script s = settled();
    s.press(SCAN_UP).wait_ms(20).press(SCAN_RETURN).wait_ms(20).release(SCAN_UP);
    s.wait_ms(100).release(SCAN_RETURN).wait_ms(100).press(SCAN_RETURN);
    EXPECT_EQ(edit(s, "36.5", 5, EDIT_MODE_NUMERIC), 0);
    EXPECT_EQ(returned_at, 400 * EDITOR_PASS_US + 240'000);
    EXPECT_EQ(text(), "46.5");
}

TEST_F(LineEditorTest, InsertKeySwitchesModeAndTheNextEditStartsInIt)
{
    Script s = settled();
    s.stroke(SCAN_INS).check([] {
        EXPECT_FALSE(line_editor.insert_mode);
        EXPECT_EQ(machine.text.cursor.top, 0);  // full block
    });
    s.stroke(SCAN_ESC);
    EXPECT_EQ(edit(s, "abc", 40, EDIT_MODE_TEXT), 2);

    // The entry sets the overwrite form; typing overwrites.
    Script next = settled();
    next.check([] {
        EXPECT_EQ(machine.text.cursor.form.p2, 0x00);
        EXPECT_EQ(machine.text.cursor.top, 0);
        EXPECT_EQ(machine.text.cursor.bottom, 15);
    });
    next.type("x").wait_ms(10).stroke(SCAN_INS).check([] {
        EXPECT_TRUE(line_editor.insert_mode);
        EXPECT_EQ(machine.text.cursor.top, 12);  // the console's underline
    });
    next.type("y").wait_ms(10).stroke(SCAN_RETURN);
    EXPECT_EQ(edit(next, "abc", 40, EDIT_MODE_TEXT), 0);
    EXPECT_EQ(text(), "xybc");
    EXPECT_EQ(machine.text.cursor.form.p2, 0x00);

    Script third = settled();
    third.stroke(SCAN_ESC);
    edit(third, "", 40, EDIT_MODE_TEXT);
    EXPECT_EQ(machine.text.cursor.form.p2, 0x08);  // the lower half in insert mode
    EXPECT_EQ(machine.text.cursor.top, 8);
}

struct ExitCase {
    const char* name;
    uint8_t modifier;  // 0: none
    uint8_t scan;
    int result;
};

TEST_F(LineEditorTest, KeysTheEditorDoesNotHandleEndItWithTheirCode)
{
    const ExitCase cases[] = {
        {"F1", 0, SCAN_F1, 0x1C04},
        {"SHIFT+F1", SCAN_SHIFT, SCAN_F1, 0x2C04},
        {"GRPH+F1", SCAN_GRPH, SCAN_F1, 0x4C04},
        {"CTRL+F1", SCAN_CTRL, SCAN_F1, static_cast<int16_t>(0x8C04)},
        {"F10", 0, SCAN_F10, 0x1D08},
        {"HELP", 0, SCAN_HELP, 3},
        {"STOP", 0, SCAN_STOP, 4},
        {"COPY", 0, SCAN_COPY, 5},
        {"SHIFT+STOP", SCAN_SHIFT, SCAN_STOP, 4},
        {"HOME/CLR", 0, SCAN_HOME_CLR, 12},
        {"ROLL UP", 0, SCAN_ROLL_UP, 248},
        {"ROLL DOWN", 0, SCAN_ROLL_DOWN, 249},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Script s = settled();
        if (c.modifier) s.press(c.modifier).wait_ms(10);
        s.stroke(c.scan);
        EXPECT_EQ(edit(s, "36.5", 5, EDIT_MODE_NUMERIC), c.result);
        EXPECT_EQ(text(), "36.5");
    }
}

TEST_F(LineEditorTest, ExitsThatKeepTheTextCutItAtItsLength)
{
    // Two BS at the end in insert mode leave "cd" behind the new end.
    const ExitCase cases[] = {
        {"HELP", 0, SCAN_HELP, 3},
        {"F1", 0, SCAN_F1, 0x1C04},
        {"ROLL UP", 0, SCAN_ROLL_UP, 248},
        {"ESC at the start", 0, SCAN_ESC, 2},
        {"TAB at the start", 0, SCAN_TAB, 9},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        line_editor.edit_pos = 4;
        Script s = settled();
        s.stroke(SCAN_BS).stroke(SCAN_BS);
        if (c.result == 2 || c.result == 9) arrow(arrow(s, SCAN_LEFT), SCAN_LEFT);
        s.stroke(c.scan);
        EXPECT_EQ(edit(s, "abcd", 40, EDIT_MODE_TEXT), c.result);
        EXPECT_EQ(bytes(3), std::string("ab\0", 3));
    }
}

struct LeftOverCase {
    const char* name;
    bool insert;
    uint16_t start_pos;
    std::string before;  // the field's bytes at entry, left-overs of an earlier edit included
    int16_t maximum, mode;
    std::function<void(Script&)> keys;
    int result;
    std::string text;  // what the field holds; every byte after it is zero
};

TEST_F(LineEditorTest, NothingDeletedStaysBehindTheTerminator)
{
    const LeftOverCase cases[] = {
        {"a word typed and taken back with BS", true, 0, "", 40, EDIT_MODE_TEXT,
         [](Script& s) {
             s.type("secret").wait_ms(10);
             repeat_stroke(s, SCAN_BS, 6).stroke(SCAN_RETURN);
         },
         1, ""},
        {"DEL in the middle", true, 2, "abcdef", 40, EDIT_MODE_TEXT,
         [](Script& s) { repeat_stroke(s, SCAN_DEL, 2).stroke(SCAN_RETURN); }, 0, "abef"},
        {"overwriting: RETURN cuts the text at the cursor", false, 3, "abcdef", 40, EDIT_MODE_TEXT,
         [](Script& s) { s.stroke(SCAN_RETURN); }, 0, "abc"},
        {"an exit that keeps the text as edited", true, 4, "abcd", 40, EDIT_MODE_TEXT,
         [](Script& s) { repeat_stroke(s, SCAN_BS, 2).stroke(SCAN_HELP); }, 3, "ab"},
        {"an untouched number with old bytes behind it", true, 0, std::string("36.5\0AB", 7), 5,
         EDIT_MODE_NUMERIC, [](Script& s) { s.stroke(SCAN_RETURN); }, 0, "36.5"},
    };
    for (const LeftOverCase& c : cases) {
        SCOPED_TRACE(c.name);
        line_editor.insert_mode = c.insert;
        line_editor.edit_pos = c.start_pos;
        Script s = settled();
        c.keys(s);
        EXPECT_EQ(edit(s, c.before, c.maximum, c.mode), c.result);
        std::string expected = c.text;
        expected.resize(static_cast<size_t>(c.maximum) + 1, '\0');
        EXPECT_EQ(bytes(expected.size()), expected);
        history_clear(&history);
    }
}

TEST_F(LineEditorTest, CursorStepsOverDoubleByteCharactersAndStopsAtTheEnds)
{
    line_editor.edit_pos = 0;
    std::vector<int> seen;
    Script s = settled();
    auto look = [&] { seen.push_back(cursor()); };
    arrow(s, SCAN_LEFT).check(look);                               // refused at the start
    for (int i = 0; i < 5; i++) arrow(s, SCAN_RIGHT).check(look);  // the fifth refused
    arrow(s, SCAN_LEFT).check(look);
    EXPECT_EQ(edit(s, "a" + nichi + hon + "b", 40, EDIT_MODE_TEXT), SCRIPT_ENDED);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 3, 5, 6, 6, 5}));
    EXPECT_EQ(tones(), 2u);
}

TEST_F(LineEditorTest, DeletionsTakeWholeDoubleByteCharacters)
{
    // Insert mode: BS after 日 pulls 本 and b two cells left.
    line_editor.edit_pos = 3;
    Script s = settled();
    s.stroke(SCAN_BS).stroke(SCAN_RETURN);
    EXPECT_EQ(edit(s, "a" + nichi + hon + "b", 40, EDIT_MODE_TEXT), 0);
    EXPECT_EQ(text(), "a" + hon + "b");
    EXPECT_EQ(screen(7), "a" + hon + "b   ");
    EXPECT_EQ(line_editor.edit_pos, 1);

    // DEL on 日 in insert mode.
    line_editor.edit_pos = 1;
    Script del = settled();
    del.stroke(SCAN_DEL).stroke(SCAN_RETURN);
    EXPECT_EQ(edit(del, "a" + nichi + "b", 40, EDIT_MODE_TEXT), 0);
    EXPECT_EQ(text(), "ab");
    EXPECT_EQ(screen(4), "ab  ");

    // Overwrite mode: both bytes become blanks, nothing moves.
    line_editor.insert_mode = false;
    line_editor.edit_pos = 3;
    Script over = settled();
    over.stroke(SCAN_BS).check([this] { EXPECT_EQ(cursor(), 1); });
    arrow(arrow(over, SCAN_RIGHT), SCAN_RIGHT).stroke(SCAN_DEL).stroke(SCAN_HELP);
    EXPECT_EQ(edit(over, "a" + nichi + hon + "b", 40, EDIT_MODE_TEXT), 3);
    EXPECT_EQ(text(), "a    b");
    EXPECT_EQ(screen(7), "a    b ");
}

TEST_F(LineEditorTest, RefusedCursorAndDeletionKeysSoundTheErrorTone)
{
    struct Refusal {
        const char* name;
        uint8_t scan;
        uint16_t pos;
        const char* text;
    };
    const Refusal cases[] = {
        {"left at the start", SCAN_LEFT, 0, "ab"}, {"right at the end", SCAN_RIGHT, 2, "ab"},
        {"BS at the start", SCAN_BS, 0, "ab"},     {"DEL at the end", SCAN_DEL, 2, "ab"},
        {"DEL on nothing", SCAN_DEL, 0, ""},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        machine.speaker.log.clear();
        line_editor.edit_pos = c.pos;
        Script s = settled();
        s.stroke(c.scan).stroke(SCAN_HELP);
        EXPECT_EQ(edit(s, c.text, 40, EDIT_MODE_TEXT), 3);
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(line_editor.edit_pos, c.pos);
        ASSERT_EQ(tones(), 1u);
        EXPECT_EQ(machine.speaker.log[0].frequency_hz, 2000);
        EXPECT_EQ(machine.speaker.log[0].duration_us, 50'000);
    }
}

// -> held at the field's end: refused at once, after 301 passes and every 21
// on, the passes counting again from each tone's end, and one sleep for a
// step's tone and the passes after it. Let go for HELP during a tone, the
// edit ends on the pass at that tone's end.
TEST_F(LineEditorTest, AHeldRefusedKeySleepsOncePerStep)
{
    const int64_t tone_us = 50'000;
    const int64_t pressed_at = 400 * EDITOR_PASS_US;
    std::vector<int64_t> expected = {pressed_at, pressed_at + tone_us + 301 * EDITOR_PASS_US};
    while (expected.back() + tone_us + 21 * EDITOR_PASS_US < pressed_at + 1'000'000)
        expected.push_back(expected.back() + tone_us + 21 * EDITOR_PASS_US);
    ASSERT_EQ(expected.size(), 7u);
    ASSERT_LT(pressed_at + 1'000'000, expected.back() + tone_us);  // the last tone still sounds

    line_editor.edit_pos = 2;
    int64_t sleeps = 0;
    Script s = settled();
    s.check([&] { sleeps = script_sleeps_to_deadline(); });
    s.press(SCAN_RIGHT).wait_ms(1000).check([&] {
        EXPECT_EQ(script_sleeps_to_deadline() - sleeps, 6);  // the seventh tone's is on
    });
    s.release(SCAN_RIGHT).press(SCAN_HELP);
    machine.speaker.log.clear();
    EXPECT_EQ(edit(s, "ab", 40, EDIT_MODE_TEXT), 3);
    std::vector<int64_t> tone_starts;
    for (const Tone& t : machine.speaker.log) tone_starts.push_back(t.start_us);
    EXPECT_EQ(tone_starts, expected);
    EXPECT_EQ(returned_at, expected.back() + tone_us);
    EXPECT_EQ(line_editor.edit_pos, 2);
}

struct AnswerCase {
    const char* name;
    std::function<void(Script&)> before;  // after "abc" was typed into the empty field
    uint8_t scan;
    const char* typed;   // the text the key types, if any
    const char* screen;  // the field's first five cells once the key is taken
    int cursor;
};

// An editing key is taken at the moment it goes down, wherever the editor
// was: in the DOS read that typing leaves it in, or counting down the
// settle of the key before (each pressed 40 ms after the one before it, as
// a quick typist does; only a cursor key pressed again within its settle
// goes on counting its repeat instead). The screen is looked at one
// microsecond on.
TEST_F(LineEditorTest, EveryEditingKeyIsTakenWhenItComes)
{
    auto tapped = [](uint8_t scan) {
        return [scan](Script& s) { s.press(scan).wait_ms(20).release(scan).wait_ms(20); };
    };
    const AnswerCase cases[] = {
        {"BS after typing", [](Script&) {}, SCAN_BS, "", "ab   ", 2},
        {"<- after typing", [](Script&) {}, SCAN_LEFT, "", "abc  ", 2},
        {"up after typing", [](Script&) {}, SCAN_UP, "", "abcde", 5},
        {"BS after BS", tapped(SCAN_BS), SCAN_BS, "", "a    ", 1},
        {"<- after BS", tapped(SCAN_BS), SCAN_LEFT, "", "ab   ", 1},
        {"a after BS", tapped(SCAN_BS), SCAN_A, "a", "aba  ", 3},
        {"DEL after <-", tapped(SCAN_LEFT), SCAN_DEL, "", "ab   ", 2},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        history_clear(&history);
        history_add(&history, "abcde");
        line_editor_reset();
        std::string screen_then;
        int cursor_then = -1;
        Script s = settled();
        s.type("abc").wait_ms(40);
        c.before(s);
        s.press(c.scan);
        if (*c.typed) s.type(c.typed);
        s.wait_us(1).check([&] {
            screen_then = screen(5);
            cursor_then = cursor();
        });
        EXPECT_EQ(edit(s, "", 40, EDIT_MODE_TEXT), SCRIPT_ENDED);
        EXPECT_EQ(screen_then, c.screen);
        EXPECT_EQ(cursor_then, c.cursor);
    }
    // INS shows its cursor form at once too, after typing.
    line_editor_reset();
    uint8_t top_then = 99;
    Script ins = settled();
    ins.type("abc").wait_ms(40).press(SCAN_INS).wait_us(1).check(
        [&] { top_then = machine.text.cursor.top; });
    EXPECT_EQ(edit(ins, "", 40, EDIT_MODE_TEXT), SCRIPT_ENDED);
    EXPECT_EQ(top_then, 0);  // the block of overwriting, from the lower half
}

TEST_F(LineEditorTest, AKeptPositionOnASecondByteComesDownToItsCharacter)
{
    line_editor.edit_pos = 3;  // left odd by an edit of another field
    Script s = settled();
    s.check([this] { EXPECT_EQ(cursor(), 2); }).type("x").wait_ms(10).stroke(SCAN_RETURN);
    EXPECT_EQ(edit(s, nichi + hon, 40, EDIT_MODE_TEXT), 0);
    EXPECT_EQ(text(), nichi + "x" + hon);

    line_editor.edit_pos = 9;  // beyond the text: brought down to its end
    Script end = settled();
    end.check([this] { EXPECT_EQ(cursor(), 4); }).stroke(SCAN_ESC);
    EXPECT_EQ(edit(end, nichi + hon, 40, EDIT_MODE_TEXT), 27);
}

bool space_bar_held() { return machine.keyboard.held[SCAN_SPACE >> 3] & (1 << (SCAN_SPACE & 7)); }

// ESC or TAB within a pass of a burst: the space bar's bit the burst set goes
// with the edit, so the next edit does not wait for it to be let go.
TEST_F(LineEditorTest, TheSpaceBarBitOfABurstGoesWithTheEdit)
{
    for (uint8_t scan : {SCAN_ESC, SCAN_TAB}) {
        for (bool tap : {true, false}) {
            SCOPED_TRACE(testing::Message() << "scan " << int(scan) << (tap ? " tapped" : ""));
            Script s = settled();
            s.type("a").wait_us(1000);
            if (tap) {
                s.tap(scan);
            } else {
                s.stroke(scan);
            }
            s.wait_ms(10).check([] { EXPECT_FALSE(space_bar_held()); });
            EXPECT_EQ(edit(s, "", 40, EDIT_MODE_TEXT), 27);
        }
    }
}

// While a key is held the editor wakes only for the pass where its repeat
// comes due: held for a second, DEL deletes at once, after 301 passes and
// every 21 passes on (16 in all), and the editor polls about as often.
TEST_F(LineEditorTest, AHeldKeyWakesTheEditorOnlyForItsRepeats)
{
    struct HeldCase {
        const char* name;
        uint8_t scan;
        uint16_t start_pos;
        int actions;  // in the second: characters deleted or cells moved
    } cases[] = {
        {"DEL", SCAN_DEL, 0, 16},
        {"right", SCAN_RIGHT, 0, 16},
        {"BS", SCAN_BS, 40, 1 + 1 + (599 - 301) / 41},
        {"up, which does not repeat", SCAN_UP, 0, 0},
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        line_editor.edit_pos = c.start_pos;
        uint32_t polls_before = 0;
        Script s = settled();
        s.check([&] { polls_before = line_editor_poll_count(); });
        s.press(c.scan).wait_ms(1000).check([&, c] {
            std::string cells = screen(40);
            int done = c.scan == SCAN_RIGHT
                           ? cursor()
                           : static_cast<int>(std::count(cells.begin(), cells.end(), ' '));
            EXPECT_EQ(done, c.actions);
            EXPECT_LE(line_editor_poll_count() - polls_before, static_cast<uint32_t>(done) + 2);
        });
        s.release(c.scan);
        EXPECT_EQ(edit(s, std::string(40, 'x'), 40, EDIT_MODE_TEXT), SCRIPT_ENDED);
    }
}

TEST_F(LineEditorTest, IdleEditorSleepsUntilInput)
{
    // After the settle nobody types for a long time: the editor takes no
    // passes meanwhile and still acts on the first key.
    Script s = settled();
    s.wait_ms(60'000).stroke(SCAN_HELP);
    EXPECT_EQ(edit(s, "36.5", 5, EDIT_MODE_NUMERIC), 3);
    EXPECT_EQ(returned_at, 400 * EDITOR_PASS_US + 60'000'000);
    // The settle's 200 passes and the HELP pass; a minute of passes would be 36000.
    EXPECT_LE(line_editor_pass_count(), 202u);
}

}  // namespace
