// Typed characters, digit stepping and the finish on RETURN.
#include <functional>

#include "edit_fixture.h"

namespace {

using TypedInputTest = EditorTest;

const std::string nichi = to_sjis("日");
const std::string hon = to_sjis("本");
const std::string tsuki = to_sjis("月");

std::string repeated(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; i++) out += piece;
    return out;
}

// Typed text, then a pause that outlasts a possible error tone: a key that
// goes down during the tone meets its own row on the next pass, not the
// console read (RETURN would then be ignored and its carriage return flushed).
Script& typed(Script& s, const std::string& utf8) { return s.type(utf8).wait_ms(60); }

struct NumericCase {
    const char* name;
    bool insert;
    std::function<void(Script&)> keys;
    const char* text;  // the field afterwards
    size_t tones;
    int result;
};

TEST_F(TypedInputTest, NumericFieldTakesNumbersWithinItsLength)
{
    const NumericCase cases[] = {
        {"untouched: typing replaces the number", true,
         [](Script& s) { typed(s, "3").stroke(SCAN_RETURN); }, "3", 0, 0},
        {"after a move, overwriting", false,
         [](Script& s) { typed(arrow(s, SCAN_RIGHT), "7").stroke(SCAN_HELP); }, "37.5", 0, 3},
        {"after a move, inserting fills the 5 bytes", true,
         [](Script& s) { typed(typed(arrow(s, SCAN_RIGHT), "7"), "1").stroke(SCAN_HELP); }, "376.5",
         1, 3},
        {"untouched: a refused byte still empties the field", true,
         [](Script& s) { typed(s, "/").stroke(SCAN_RETURN); }, "", 1, 1},
        {"after a move: slash, letter and blank refused", true,
         [](Script& s) {
             typed(typed(typed(arrow(s, SCAN_RIGHT), "/"), "a"), " ").stroke(SCAN_HELP);
         },
         "36.5", 3, 3},
        {"a burst 3/5 stores 3 and drops the 5", true,
         [](Script& s) { typed(s, "3/5").stroke(SCAN_RETURN); }, "3", 1, 0},
    };
    for (const NumericCase& c : cases) {
        SCOPED_TRACE(c.name);
        machine.speaker.log.clear();
        line_editor.insert_mode = c.insert;
        Script s = settled();
        c.keys(s);
        EXPECT_EQ(edit(s, "36.5", 5, EDIT_MODE_NUMERIC), c.result);
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(screen(6), std::string(c.text) + std::string(6 - std::strlen(c.text), ' '));
        EXPECT_EQ(tones(), c.tones);
        history_clear(&history);
    }
}

TEST_F(TypedInputTest, NumericFieldAcceptsOnlyMinusPointAndDigits)
{
    Script s = settled();
    typed(s, "-.09");
    for (const char* refused : {"/", ",", ":", "+", "A"}) typed(s, refused);
    s.stroke(SCAN_RETURN);
    EXPECT_EQ(edit(s, "", 5, EDIT_MODE_NUMERIC), 0);
    EXPECT_EQ(text(), "-.09");
    EXPECT_EQ(tones(), 5u);
}

struct StepCase {
    const char* text;
    int rights;  // cursor moves before the step
    uint8_t key;
    bool shift;
    const char* stepped;
    uint16_t recorded;  // history entries after RETURN
};

TEST_F(TypedInputTest, UpAndDownStepTheDigitUnderTheCursorWithoutCarry)
{
    const StepCase cases[] = {
        // No move: the field stays untouched, RETURN takes the short finish.
        {"36.5", 0, SCAN_UP, false, "46.5", 0},       {"36.5", 1, SCAN_UP, false, "37.5", 1},
        {"39", 1, SCAN_UP, false, "30", 1},           {"30", 1, SCAN_DOWN, false, "39", 1},
        {"36.5", 2, SCAN_UP, false, "36.5", 1},      // the point
        {"36", 2, SCAN_DOWN, false, "36", 1},        // the end
        {"36.5", 0, SCAN_ROLL_UP, true, "46.5", 1},  // SHIFT+ROLL UP counts as an edit
        {"36.5", 0, SCAN_ROLL_DOWN, true, "26.5", 1},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.rights) + " " +
                     std::to_string(c.key));
        Script s = settled();
        for (int i = 0; i < c.rights; i++) arrow(s, SCAN_RIGHT);
        if (c.shift) s.press(SCAN_SHIFT).wait_ms(10);
        s.stroke(c.key);
        if (c.shift) s.release(SCAN_SHIFT).wait_ms(10);
        s.stroke(SCAN_RETURN);
        EXPECT_EQ(edit(s, c.text, 5, EDIT_MODE_NUMERIC), 0);
        EXPECT_EQ(text(), c.stepped);
        EXPECT_EQ(history.count, c.recorded);
        EXPECT_EQ(tones(), 0u);
        history_clear(&history);
    }
}

TEST_F(TypedInputTest, ShortFinishDropsALeadingBlank)
{
    Script s = settled();
    s.stroke(SCAN_RETURN);
    EXPECT_EQ(edit(s, " 5", 2, EDIT_MODE_NUMERIC), 0);
    EXPECT_EQ(bytes(3), std::string("5\0\0", 3));
    EXPECT_EQ(history.count, 0);
}

struct FinishCase {
    const char* name;
    bool insert;
    int start_position;  // edit_pos kept from the last edit
    int rights;          // cursor moves before RETURN
    const char* text;
    int16_t maximum, mode;
    const char* finished;  // the field afterwards
    const char* screen;    // its cells afterwards
    int result;
    const char* recorded;  // the history's newest entry, or null for none
};

TEST_F(TypedInputTest, FinishKeepsWhatTheModeSays)
{
    const FinishCase cases[] = {
        {"overwriting: the text ends at the cursor", false, 3, 0, "abcdef", 40, EDIT_MODE_TEXT,
         "abc", "abc    ", 0, "abc"},
        {"overwriting at the start of a text: empty, yet accepted and recorded", false, 0, 0, "xyz",
         40, EDIT_MODE_TEXT, "", "    ", 0, ""},
        {"overwriting a number after an edit action", false, 0, 2, "36.5", 5, EDIT_MODE_NUMERIC,
         "36", "36    ", 0, "36"},
        {"inserting keeps the whole text", true, 1, 0, "abc", 40, EDIT_MODE_TEXT, "abc", "abc ", 0,
         "abc"},
        {"an empty text", true, 0, 0, "", 40, EDIT_MODE_TEXT, "", "  ", 1, nullptr},
    };
    for (const FinishCase& c : cases) {
        SCOPED_TRACE(c.name);
        history_clear(&history);
        line_editor.insert_mode = c.insert;
        line_editor.edit_pos = static_cast<uint16_t>(c.start_position);
        Script s = settled();
        for (int i = 0; i < c.rights; i++) arrow(s, SCAN_RIGHT);
        s.stroke(SCAN_RETURN);
        EXPECT_EQ(edit(s, c.text, c.maximum, c.mode), c.result);
        EXPECT_EQ(text(), c.finished);
        EXPECT_EQ(screen(static_cast<int>(std::strlen(c.screen))), c.screen);
        if (c.recorded) {
            ASSERT_EQ(history.count, 1);
            EXPECT_STREQ(history.newest->text, c.recorded);
        } else {
            EXPECT_EQ(history.count, 0);
        }
    }
}

TEST_F(TypedInputTest, DiaryHoldsTwentyDoubleByteCharacters)
{
    Script s = settled();
    typed(s, repeated("日", 21)).stroke(SCAN_RETURN);
    EXPECT_EQ(edit(s, "", 40, EDIT_MODE_TEXT), 0);
    EXPECT_EQ(text(), repeated(nichi, 20));
    EXPECT_EQ(screen(40), repeated(nichi, 20));
    EXPECT_EQ(tones(), 1u);

    // With 39 bytes used a first byte has no room for its second; a single byte has.
    std::string bytes_39 = "a";
    bytes_39 += repeated(nichi, 19);
    machine.speaker.log.clear();
    line_editor.edit_pos = 39;
    Script last = settled();
    typed(typed(last, "本"), "b").stroke(SCAN_RETURN);
    EXPECT_EQ(edit(last, bytes_39, 40, EDIT_MODE_TEXT), 0);
    EXPECT_EQ(text(), bytes_39 + "b");
    EXPECT_EQ(tones(), 1u);

    // Overwriting: the cursor on the last byte refuses a first byte too.
    machine.speaker.log.clear();
    line_editor.insert_mode = false;
    line_editor.edit_pos = 39;
    Script over = settled();
    typed(typed(over, "本"), "c").stroke(SCAN_RETURN);
    EXPECT_EQ(edit(over, bytes_39 + "b", 40, EDIT_MODE_TEXT), 0);
    EXPECT_EQ(text(), bytes_39 + "c");
    EXPECT_EQ(tones(), 1u);
}

TEST_F(TypedInputTest, InsertingADoubleByteCharacterShiftsTheRestTwoCells)
{
    line_editor.edit_pos = 1;
    Script s = settled();
    typed(s, "日").stroke(SCAN_RETURN);
    EXPECT_EQ(edit(s, "ab", 40, EDIT_MODE_TEXT), 0);
    EXPECT_EQ(text(), "a" + nichi + "b");
    EXPECT_EQ(screen(5), "a" + nichi + "b ");
}

struct OverwriteCase {
    const char* name;
    std::string old_text;
    const char* typed;
    std::string result;
};

TEST_F(TypedInputTest, OverwritingHalfADoubleByteCharacterBlanksTheOtherHalf)
{
    const OverwriteCase cases[] = {
        {"single over a double", nichi + hon, "a", "a " + hon},
        {"double over single and first byte", "a" + nichi, "本", hon + " "},
        {"double over double", nichi + hon, "月", tsuki + hon},
        {"two singles over a double", nichi + hon, "ab", "ab" + hon},
    };
    for (const OverwriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        line_editor.insert_mode = false;
        line_editor.edit_pos = 0;
        Script s = settled();
        typed(s, c.typed).stroke(SCAN_HELP);
        EXPECT_EQ(edit(s, c.old_text, 40, EDIT_MODE_TEXT), 3);
        EXPECT_EQ(text(), c.result);
        EXPECT_EQ(screen(static_cast<int>(c.result.size())), c.result);
    }
}

TEST_F(TypedInputTest, ABurstBeyondItsRoomLeavesTheRestForTheNextPass)
{
    // 81 bytes fill the burst; the carriage return behind them starts the
    // next pass's read and finishes the edit.
    Script s = settled();
    s.type_sjis(std::string(81, 'x') + "\r");
    EXPECT_EQ(edit(s, "", 40, EDIT_MODE_TEXT), 0);
    EXPECT_EQ(text(), std::string(40, 'x'));
    EXPECT_EQ(tones(), 1u);

    // 100 bytes: the 19 left over make a second burst, refused in its turn.
    machine.speaker.log.clear();
    Script more = settled();
    more.type_sjis(std::string(100, 'y')).wait_ms(200).check([] {
        EXPECT_EQ(machine.keyboard.console_count, 0);
    });
    EXPECT_EQ(edit(more, "", 40, EDIT_MODE_TEXT), SCRIPT_ENDED);
    EXPECT_EQ(bytes(40), std::string(40, 'y'));
    EXPECT_EQ(tones(), 2u);
}

TEST_F(TypedInputTest, TextReachesTheFieldWithOrWithoutAKeyHeld)
{
    // Committed by an input method: no key down at all.
    Script s = settled();
    s.type("日本").wait_ms(10).stroke(SCAN_RETURN);
    EXPECT_EQ(edit(s, "", 40, EDIT_MODE_TEXT), 0);
    EXPECT_EQ(text(), nichi + hon);

    // Typed on keys, each held while its text arrives: nothing doubled.
    Script keys = settled();
    keys.key_text(SCAN_A, "a").key_text(SCAN_A, "a").key_text(SCAN_Z, "z").stroke(SCAN_RETURN);
    EXPECT_EQ(edit(keys, "", 40, EDIT_MODE_TEXT), 0);
    EXPECT_EQ(text(), "aaz");
}

TEST_F(TypedInputTest, AfterTypingTheNextKeyStillActsFromTheTable)
{
    // The editor waits in the console read after a burst; the left arrow's
    // control byte is dropped and the key moves the cursor on the next pass.
    Script s = settled();
    typed(s, "abc");
    s.stroke(SCAN_LEFT);  // its repeat is still on when typing starts
    typed(s, "x");
    // Typing set the repeat count to 0: the arrow moves at once (and, held
    // past 20 passes, would repeat at once too).
    s.press(SCAN_LEFT).wait_ms(10).release(SCAN_LEFT).wait_ms(40);
    typed(s, "y");
    s.stroke(SCAN_RETURN);
    EXPECT_EQ(edit(s, "", 40, EDIT_MODE_TEXT), 0);
    EXPECT_EQ(text(), "abyxc");
    EXPECT_EQ(screen(6), "abyxc ");
    EXPECT_EQ(tones(), 0u);
}

struct ReturnCase {
    const char* name;
    int16_t maximum, mode;
    std::function<void(Script&)> keys;
    const char* typed;  // what the field holds when RETURN has finished it (UTF-8)
    size_t tones;
};

// Text typed before RETURN is in the field when RETURN finishes it, however
// close the two come.
TEST_F(TypedInputTest, ReturnRightAfterTextFinishesTheFieldWithTheText)
{
    const ReturnCase cases[] = {
        {"text and RETURN in one poll", 5, EDIT_MODE_NUMERIC,
         [](Script& s) { s.type("37.2").press(SCAN_RETURN); }, "37.2", 0},
        {"RETURN's carriage return in the burst of the text", 5, EDIT_MODE_NUMERIC,
         [](Script& s) { s.type_sjis("37.2\r"); }, "37.2", 0},
        {"RETURN in the poll after the text's", 5, EDIT_MODE_NUMERIC,
         [](Script& s) { s.type("37.2").wait_us(EDITOR_PASS_US / 2).press(SCAN_RETURN); }, "37.2",
         0},
        {"RETURN pressed and let go during a refused byte's tone", 5, EDIT_MODE_NUMERIC,
         [](Script& s) {
             s.type("37.2x").wait_ms(10).press(SCAN_RETURN).wait_ms(20).release(SCAN_RETURN);
         },
         "37.2", 1},
        {"an input method's commit with RETURN in the same poll", 40, EDIT_MODE_TEXT,
         [](Script& s) { s.type("日本晴れ").press(SCAN_RETURN); }, "日本晴れ", 0},
        {"an input method's commit, RETURN a millisecond later", 40, EDIT_MODE_TEXT,
         [](Script& s) { s.type("日本晴れ").wait_ms(1).press(SCAN_RETURN); }, "日本晴れ", 0},
    };
    for (const ReturnCase& c : cases) {
        SCOPED_TRACE(c.name);
        machine.speaker.log.clear();
        history_clear(&history);
        Script s = settled();
        c.keys(s);
        s.wait_ms(100);
        EXPECT_EQ(edit(s, c.mode == EDIT_MODE_NUMERIC ? "36.5" : "", c.maximum, c.mode), 0);
        EXPECT_EQ(text(), to_sjis(c.typed));
        ASSERT_EQ(history.count, 1);
        EXPECT_EQ(history.newest->text, to_sjis(c.typed));
        EXPECT_EQ(tones(), c.tones);
    }
}

}  // namespace
