// Bad input at the keyboard: every key of the PC-98 keyboard on the diary
// screen and in the editor of each column (alone and with a shift key held),
// keys held for seconds, a paste of hundreds of characters and broken
// Shift JIS. Nothing that fits the field is lost, nothing overflows.
#include <algorithm>
#include <cstring>
#include <memory>

#include "edit/line_editor.h"
#include "pc98/console.h"
#include "reliability_fixture.h"

namespace {

using KeyboardAbuseTest = DiaryTest;

// Every key let go: no bit of the held-key table stays set, but for a
// release the next poll has still to see.
void expect_no_key_held()
{
    const Keyboard& k = machine.keyboard;
    for (int group = 0; group < 16; group++)
        EXPECT_EQ(k.held[group] & ~k.released[group], 0) << "group " << group;
}

// Every byte of a stored field after its terminator is zero.
bool zero_past_terminator(const uint8_t* field, size_t size)
{
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(field, 0, size));
    return end && std::all_of(end, field + size, [](uint8_t b) { return b == 0; });
}

void expect_cursor_in_range()
{
    EXPECT_GE(diary.cursor_column, 0);
    EXPECT_LE(diary.cursor_column, 2);
    EXPECT_GE(diary.cursor_row, 5);
    EXPECT_LE(diary.cursor_row, 19);
    EXPECT_GE(diary.current_day, 0);
    EXPECT_LT(diary.current_day, diary.days_in_month);
}

TEST_F(KeyboardAbuseTest, EveryKeyOnTheDiaryScreenLeavesTheMonthAsItWas)
{
    write_file(december_file, pattern(MONTH_FILE_SIZE, 3));
    std::string loaded;
    Script s;
    s.wait_ms(10).check([&] { loaded = records_image(); });
    for (int scan = 0; scan < 0x80; scan++) {
        // ESC opens the menu and RETURN the editor: both have tests of their own.
        if (scan == SCAN_ESC || scan == SCAN_RETURN) continue;
        s.stroke(static_cast<uint8_t>(scan)).check([scan] {
            SCOPED_TRACE(scan);
            expect_cursor_in_range();
        });
    }
    s.check([&] {
        EXPECT_TRUE(records_image() == loaded);
        expect_no_key_held();
    });
    strokes(s, {SCAN_ESC, SCAN_RETURN});
    // On the 10th HOME/CLR goes to a day the window shows. A scroll would
    // draw the bars of the days entering, and drawing a bar puts right an
    // end outside the graph, as start-up does for days 1 to 15: no key's edit.
    EXPECT_EQ(run_on(s, DosDate{2026, 12, 10}), 0);
    EXPECT_TRUE(file_bytes(december_file) == loaded);
}

// Any key within a pass of a typed character in the diary cell, then every
// key let go: nothing stays held, and the next edit takes what is typed.
TEST_F(KeyboardAbuseTest, EveryKeyRightAfterTypingLeavesTheNextEditWorking)
{
    for (int scan = 0; scan < 0x80; scan++) {
        SCOPED_TRACE(scan);
        // Each run on a new month, even after a failed one.
        std::filesystem::remove(december_file);
        std::filesystem::remove(recovery_file);
        int16_t day = -1, column = -1;
        Script s;
        s.wait_ms(10);
        strokes(s, {SCAN_RIGHT, SCAN_RIGHT, SCAN_RETURN}).wait_ms(400);
        s.press(SCAN_A).type("a").release(SCAN_A).wait_us(1000).tap(static_cast<uint8_t>(scan));
        // HELP ends the edit if the key did not; the diary screen ignores it.
        s.wait_ms(100).tap(SCAN_HELP).wait_ms(100).check([&] {
            expect_no_key_held();
            day = diary.current_day;
            column = diary.cursor_column;
        });
        s.stroke(SCAN_RETURN).wait_ms(400).type("7").wait_ms(50).stroke(SCAN_RETURN);
        s.wait_ms(200);  // past the beep of a temperature off the scale
        s.check([&] {
            ASSERT_GE(day, 0);
            const DayRecord& r = diary.month_records[day];
            const uint8_t* fields[] = {r.temperature_text, r.sex_text, r.diary_text};
            EXPECT_NE(std::strchr(reinterpret_cast<const char*>(fields[column]), '7'), nullptr);
        });
        strokes(s, {SCAN_ESC, SCAN_RIGHT, SCAN_RETURN});  // quit without saving
        EXPECT_EQ(run_on(s), 0);
    }
}

TEST_F(KeyboardAbuseTest, ArrowHeldForSecondsStopsAtTheLastDay)
{
    Script s;
    s.wait_ms(10).press(SCAN_DOWN);
    for (int i = 0; i < 100; i++)  // the host's key repeat, 30 a second
        s.wait_ms(33).repeat(SCAN_DOWN).check(expect_cursor_in_range);
    s.release(SCAN_DOWN).wait_ms(100).check([] {
        EXPECT_EQ(diary.current_day, 30);
        EXPECT_EQ(diary.cursor_row, 19);
    });
    strokes(s, {SCAN_ESC, SCAN_RIGHT, SCAN_RETURN});
    EXPECT_EQ(run_on(s), 0);
}

// The first bytes of text that make whole characters and fit in room bytes.
std::string whole_characters(const std::string& sjis, size_t room)
{
    size_t end = 0;
    while (end < sjis.size()) {
        uint8_t b = static_cast<uint8_t>(sjis[end]);
        size_t width = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
        if (end + width > room) break;
        end += width;
    }
    return sjis.substr(0, end);
}

std::string field_text(const uint8_t* field) { return reinterpret_cast<const char*>(field); }

// Several hundred characters committed at once (a paste, an input method's
// long commit): the field keeps exactly what fits, the rest is refused.
TEST_F(KeyboardAbuseTest, PasteOfHundredsOfCharactersKeepsWhatFits)
{
    std::string diary_paste = "a";
    for (int i = 0; i < 60; i++) diary_paste += "日本語の日";
    const std::string temperature_paste = "36.5" + std::string(400, '1');
    Script s;
    s.wait_ms(10).stroke(SCAN_RETURN).wait_ms(400).type(temperature_paste);
    s.wait_ms(30000).stroke(SCAN_RETURN);  // past every refusal's tone
    s.stroke(SCAN_RIGHT).stroke(SCAN_RETURN).wait_ms(400).type(diary_paste);
    s.wait_ms(30000).stroke(SCAN_RETURN).check([&] {
        EXPECT_EQ(field_text(diary.month_records[0].temperature_text), "36.51");
        EXPECT_EQ(field_text(diary.month_records[0].diary_text),
                  whole_characters(to_sjis(diary_paste), 40));
    });
    strokes(s, {SCAN_ESC, SCAN_RETURN});
    EXPECT_EQ(run_on(s), 0);
    EXPECT_EQ(file_bytes(december_file).substr(13, 40),
              whole_characters(to_sjis(diary_paste), 40) + '\0');
}

// --- the editor on its own, in a heap block of exactly its field's bytes ---

struct Column {
    int16_t maximum_length;
    int16_t mode;
    const char* text;  // what the field holds before the edit (UTF-8)
};
constexpr Column columns[3] = {
    {5, EDIT_MODE_NUMERIC, "36.5"},
    {2, EDIT_MODE_NUMERIC, "12"},
    {40, EDIT_MODE_TEXT, "晴れ、36.5度"},
};

// A text ends in a whole character: no first byte of a double-byte
// character stands last.
bool ends_whole(const std::string& sjis)
{
    return whole_characters(sjis, sjis.size()).size() == sjis.size();
}

struct EditOutcome {
    int result;
    std::string text;
};

EditOutcome edit_column(const Column& column, const std::string& initial, Script& s)
{
    const size_t size = static_cast<size_t>(column.maximum_length) + 1;
    std::unique_ptr<uint8_t[]> field(new uint8_t[size]());
    std::memcpy(field.get(), initial.data(), std::min(initial.size(), size - 1));
    reset_all_state();
    InputHistory history{10, 0, nullptr, nullptr};
    console_move(38, 7);
    line_editor.cursor_blink_rate = 12;
    int result = run_scripted(
        s, [&] { return edit_line(field.get(), column.maximum_length, column.mode, &history); });
    EXPECT_TRUE(line_editor_invariants_hold());
    EXPECT_NE(std::memchr(field.get(), 0, size), nullptr);
    if (result != SCRIPT_ENDED) {
        EXPECT_TRUE(zero_past_terminator(field.get(), size));
    }
    EditOutcome outcome{result, field_text(field.get())};
    history_clear(&history);
    reset_all_state();
    return outcome;
}

TEST(EditorAbuse, EveryKeyAloneOrWithAShiftKeyHeldForSecondsInEveryColumn)
{
    constexpr uint8_t modifiers[] = {0xFF, SCAN_SHIFT, SCAN_CTRL, SCAN_GRPH, SCAN_KANA};
    int runs = 0;
    for (const Column& column : columns) {
        for (uint8_t modifier : modifiers) {
            for (int scan = 0; scan < 0x80; scan++) {
                SCOPED_TRACE(testing::Message() << column.maximum_length << " scan " << scan
                                                << " with " << int(modifier));
                Script s;
                s.wait_passes(400);
                if (modifier != 0xFF) s.press(modifier);
                s.press(static_cast<uint8_t>(scan));
                for (int i = 0; i < 20; i++)  // two seconds held: auto-repeat runs
                    s.wait_passes(60).check([] { EXPECT_TRUE(line_editor_invariants_hold()); });
                s.release(static_cast<uint8_t>(scan));
                if (modifier != 0xFF) s.release(modifier);
                s.wait_passes(100).tap(SCAN_HELP).wait_passes(100);  // the edit ends, if it goes on
                EditOutcome out = edit_column(column, to_sjis(column.text), s);
                EXPECT_NE(out.result, SCRIPT_ENDED);
                EXPECT_TRUE(ends_whole(out.text));
                runs++;
            }
        }
    }
    EXPECT_EQ(runs, 3 * 5 * 128);
}

// Bytes no keyboard of the PC-98 gives as text: control bytes, lone first
// bytes, bytes outside Shift JIS, and a burst that ends half a character.
TEST(EditorAbuse, BrokenShiftJisNeverLeavesHalfACharacter)
{
    const std::string bursts[] = {
        "\x01\x1b\x7f\x09\x0d\x08",     "\x82",
        "\xff\xfd\x80\xa0\xfe",         to_sjis("日") + "\x82" + to_sjis("本"),
        "\x82\x82\x82\x82\x82\x82\x82", std::string(90, '\x88'),
    };
    for (const Column& column : columns) {
        for (const std::string& burst : bursts) {
            SCOPED_TRACE(testing::Message() << column.maximum_length << " " << burst.size());
            Script s;
            s.wait_passes(400).press(SCAN_HOME_CLR).wait_passes(30).release(SCAN_HOME_CLR);
            s.wait_passes(30).type_sjis(burst).wait_passes(400).stroke(SCAN_RETURN);
            s.wait_ms(200);
            EditOutcome out = edit_column(column, to_sjis(column.text), s);
            EXPECT_TRUE(ends_whole(out.text));
            EXPECT_LE(out.text.size(), static_cast<size_t>(column.maximum_length));
        }
    }
}

// Held for seconds in the diary's field: the cursor runs to the end and
// stops there; BS empties the field and stops at its start.
TEST(EditorAbuse, CursorAndDeletionHeldForSecondsStopAtTheEnds)
{
    const Column& diary_column = columns[2];
    Script s;
    s.wait_passes(400).press(SCAN_RIGHT).wait_ms(3000).release(SCAN_RIGHT).wait_passes(100);
    s.check([] { EXPECT_EQ(line_editor.edit_pos, to_sjis("晴れ、36.5度").size()); });
    s.press(SCAN_BS).wait_ms(3000).release(SCAN_BS).wait_passes(100).check(
        [] { EXPECT_EQ(line_editor.edit_pos, 0); });
    s.stroke(SCAN_RETURN).wait_ms(200);
    EditOutcome out = edit_column(diary_column, to_sjis(diary_column.text), s);
    EXPECT_EQ(out.result, 1) << "accepted empty";
    EXPECT_EQ(out.text, "");
}

}  // namespace
