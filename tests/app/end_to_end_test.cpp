// Whole runs as a person types them: edits reach the month file only through
// "save", and closing the window during an edit waits for the edit to end.
#include "diary_fixture.h"
#include "screen/graph.h"

namespace {

using EndToEndTest = DiaryTest;

TEST_F(EndToEndTest, TypedTemperatureAndDiaryAreSavedWithTheBar)
{
    Script s;
    s.wait_ms(10);
    edit_cell(s, "36.5").check([] {
        EXPECT_STREQ(reinterpret_cast<const char*>(diary.month_records[0].temperature_text),
                     "36.5");
        EXPECT_EQ(diary.month_records[0].bar_end, 223);
        EXPECT_EQ(diary.cursor_column, 1);
        EXPECT_EQ(text_attr(17, 5), marked);
    });
    s.stroke(SCAN_RIGHT);
    edit_cell(s, "晴れのち曇り").check([] {
        EXPECT_EQ(diary.current_day, 1);
        EXPECT_EQ(diary.cursor_column, 0);
        EXPECT_EQ(screen_text(38, 5, "晴れのち曇り"), to_sjis("晴れのち曇り"));
    });
    strokes(s, {SCAN_ESC, SCAN_RETURN});
    EXPECT_EQ(run_on(s), 0);
    std::string saved = file_bytes(december_file);
    ASSERT_EQ(saved.size(), static_cast<size_t>(MONTH_FILE_SIZE));
    EXPECT_EQ(saved.substr(4, 5), std::string("36.5\0", 5));
    EXPECT_EQ(saved.substr(54, 2), std::string("\xDF\x00", 2));  // bar_end 223
    EXPECT_EQ(saved.substr(13, 13), to_sjis("晴れのち曇り") + '\0');
}

TEST_F(EndToEndTest, CloseDuringAnEditOpensTheMenuWhenTheEditEnds)
{
    Script s;
    s.wait_ms(10).stroke(SCAN_RETURN).wait_ms(400).type("37").close().wait_ms(200).check([] {
        EXPECT_EQ(screen_text(4, 22, "【第４条】"), to_sjis("【第４条】")) << "still editing";
        EXPECT_NE(text_row(24, 10, 25), to_sjis("保存して終了する"));
    });
    s.stroke(SCAN_RETURN).wait_ms(100).check([] {
        EXPECT_STREQ(reinterpret_cast<const char*>(diary.month_records[0].temperature_text), "37");
        EXPECT_EQ(text_row(24, 10, 25), to_sjis("保存して終了する"));
        EXPECT_EQ(text_attr(10, 24), marked);
    });
    strokes(s, {SCAN_RIGHT, SCAN_RETURN});
    EXPECT_EQ(run_on(s), 0);
    EXPECT_FALSE(exists(december_file)) << "quit without saving: the new month goes again";
}

// A diary is private: a text typed and deleted again is not in the saved
// month. A day not edited keeps its bytes as the file had them.
TEST_F(EndToEndTest, DeletedTextNeverReachesTheMonthFile)
{
    DayRecord records[MONTH_RECORDS] = {};
    stamp_dates(records, Month{2026, 12});
    for (DayRecord& r : records) r.bar_end = BAR_START;
    std::memcpy(records[1].diary_text, "ok\0old", 7);  // left-overs of an earlier save
    const std::string day_two(reinterpret_cast<const char*>(&records[1]), sizeof(DayRecord));
    write_file(december_file, std::string(reinterpret_cast<const char*>(records), MONTH_FILE_SIZE));
    Script s;
    s.wait_ms(10);
    strokes(s, {SCAN_RIGHT, SCAN_RIGHT, SCAN_RETURN});
    s.wait_ms(400).type("secret").wait_ms(50);
    repeat_stroke(s, SCAN_BS, 6).stroke(SCAN_RETURN);  // accepted empty: the cell stays
    strokes(s, {SCAN_ESC, SCAN_RETURN});
    EXPECT_EQ(run_on(s), 0);
    std::string saved = file_bytes(december_file);
    ASSERT_EQ(saved.size(), static_cast<size_t>(MONTH_FILE_SIZE));
    EXPECT_EQ(saved.substr(13, 41), std::string(41, '\0'));
    EXPECT_EQ(saved.substr(56, 56), day_two);
}

// Bytes a record carries behind its text are no text: opening and accepting
// the cell is no edit, but a month saved after it holds zeros there.
TEST_F(EndToEndTest, ASaveAfterACellWasEditedDropsWhatLayBehindItsText)
{
    DayRecord records[MONTH_RECORDS] = {};
    stamp_dates(records, Month{2026, 12});
    for (DayRecord& r : records) r.bar_end = BAR_START;
    std::memcpy(records[0].diary_text, "ab\0cd", 6);
    write_file(december_file, std::string(reinterpret_cast<const char*>(records), MONTH_FILE_SIZE));
    Script s;
    s.wait_ms(10);
    strokes(s, {SCAN_RIGHT, SCAN_RIGHT, SCAN_RETURN});
    s.wait_ms(400).stroke(SCAN_RETURN);
    strokes(s, {SCAN_ESC, SCAN_RETURN});
    EXPECT_EQ(run_on(s), 0);
    EXPECT_EQ(file_bytes(december_file).substr(13, 41), std::string("ab") + std::string(39, '\0'));
}

bool exit_menu_shown() { return text_row(24, 10, 25) == to_sjis("保存して終了する"); }

// A character and ESC within a pass of it, five times: each time the edit
// ends leaving no key held, so the exit menu and the next edit answer.
TEST_F(EndToEndTest, EscapeRightAfterACharacterLeavesTheDiaryAnswering)
{
    int menus = 0;
    Script s;
    s.wait_ms(10);
    strokes(s, {SCAN_RIGHT, SCAN_RIGHT});  // day 1's diary
    for (int i = 0; i < 5; i++) {
        s.stroke(SCAN_RETURN).wait_ms(400);
        s.press(SCAN_A).type("a").release(SCAN_A).wait_us(1000).tap(SCAN_ESC).wait_ms(100);
        s.stroke(SCAN_ESC).check([&] { menus += exit_menu_shown(); });
        strokes(s, {SCAN_RIGHT, SCAN_RIGHT, SCAN_RETURN});  // back to input
    }
    s.stroke(SCAN_RETURN).wait_ms(400).type("晴れ").wait_ms(50).stroke(SCAN_RETURN);
    strokes(s, {SCAN_ESC, SCAN_RETURN});
    EXPECT_EQ(run_on(s), 0);
    EXPECT_EQ(menus, 5);
    EXPECT_EQ(file_bytes(december_file).substr(13, 5), to_sjis("晴れ") + '\0');
}

// An edit opened while another key is still down waits for it to be let go;
// closing the window meanwhile gives up the edit and asks as ESC does.
TEST_F(EndToEndTest, CloseWhileAnEditWaitsForAKeyOpensTheMenu)
{
    Script s;
    s.wait_ms(10)
        .press(SCAN_Z)
        .wait_ms(50)
        .stroke(SCAN_RETURN)
        .wait_ms(200)
        .close()
        .wait_ms(100)
        .check([] { EXPECT_TRUE(exit_menu_shown()); });
    s.release(SCAN_Z);
    strokes(s, {SCAN_RIGHT, SCAN_RIGHT, SCAN_RETURN});  // back to input: the edit works
    edit_cell(s, "36.5");
    strokes(s, {SCAN_ESC, SCAN_RETURN});
    EXPECT_EQ(run_on(s), 0);
    EXPECT_EQ(file_bytes(december_file).substr(4, 5), std::string("36.5\0", 5));
}

// The pixel colour in the middle of a day row's bar band, at x.
uint8_t bar_pixel(int row, int x) { return machine.graphics[16 * (row - 1) + 7][x]; }

const char* field_text(const uint8_t* field) { return reinterpret_cast<const char*>(field); }

TEST_F(EndToEndTest, AMonthTypedInIsSavedAndShownAgainNextTime)
{
    Script s;
    s.wait_ms(10);
    edit_cell(s, "36.5");
    edit_cell(s, "2");
    edit_cell(s, "晴れ");                              // accepted: on to day 2's temperature
    edit_cell(s, "35.0");                              // below the scale: kept, no bar, a beep
    s.wait_ms(150);                                    // keys pressed during the beep are dropped
    s.stroke(SCAN_LEFT);                               // back from day 2's SEX to its temperature
    for (int i = 0; i < 15; i++) s.stroke(SCAN_DOWN);  // day 17, scrolled into row 19
    edit_cell(s, "37.0");
    s.check([] {
        EXPECT_EQ(diary.current_day, 16);
        EXPECT_EQ(diary.cursor_row, 19);
        EXPECT_EQ(text_row(19, 11, 14), "37.0");
        EXPECT_EQ(bar_pixel(19, 257), 5);
        EXPECT_EQ(bar_pixel(19, 258), 6);
    });
    strokes(s, {SCAN_ESC, SCAN_RETURN});
    ASSERT_EQ(run_on(s), 0);

    std::string saved = file_bytes(december_file);
    ASSERT_EQ(saved.size(), static_cast<size_t>(MONTH_FILE_SIZE));
    const auto* records = reinterpret_cast<const DayRecord*>(saved.data());
    EXPECT_EQ(records[0].year, 126);
    EXPECT_EQ(records[0].month, 12);
    EXPECT_EQ(records[0].day, 1);
    EXPECT_EQ(std::string(saved, 4, 5), std::string("36.5\0", 5));
    EXPECT_EQ(std::string(saved, 10, 2), std::string("2\0", 2));
    EXPECT_EQ(std::string(saved, 13, 5), to_sjis("晴れ") + '\0');
    EXPECT_EQ(records[0].bar_end, 223);
    EXPECT_STREQ(field_text(records[1].temperature_text), "35.0");
    EXPECT_EQ(records[1].bar_end, BAR_START);
    EXPECT_STREQ(field_text(records[16].temperature_text), "37.0");
    EXPECT_EQ(records[16].bar_end, 258);  // 1.5 degrees up the scale
    EXPECT_EQ(records[30].day, 31);
    int beeps = 0;
    for (const Tone& t : machine.speaker.log) beeps += t.frequency_hz == 2637;
    EXPECT_EQ(beeps, 1);

    // The next start shows the same rows and bars, scrolled ones included.
    Script again;
    again.wait_ms(10).check([] {
        EXPECT_EQ(text_row(5, 1, 19), " 26 12 01 36.5  2  ");
        EXPECT_EQ(text_row(5, 38, 41), to_sjis("晴れ"));
        EXPECT_EQ(text_row(6, 11, 14), "35.0");
        EXPECT_EQ(bar_pixel(5, 222), 5);
        EXPECT_EQ(bar_pixel(5, 223), 6);
        EXPECT_EQ(bar_pixel(5, 224), 0);
        EXPECT_EQ(bar_pixel(6, 154), 0) << "no bar below the scale";
    });
    for (int i = 0; i < 16; i++) again.stroke(SCAN_DOWN);
    again.check([] {
        EXPECT_EQ(text_row(19, 11, 14), "37.0");
        EXPECT_EQ(bar_pixel(19, 258), 6);
    });
    strokes(again, {SCAN_ESC, SCAN_RIGHT, SCAN_RETURN});
    EXPECT_EQ(run_on(again), 0);
    EXPECT_EQ(file_bytes(december_file), saved) << "quitting without saving keeps the month";
}

// ESC pressed to cancel in a diary cell the editor opens past its start
// (the cursor kept from the temperature typed before) empties the day's
// text, as it always did; up in the emptied cell brings the text back, and
// it is saved again.
TEST_F(EndToEndTest, UpBringsBackTheDiaryTextEscapeEmptied)
{
    DayRecord records[MONTH_RECORDS] = {};
    stamp_dates(records, Month{2026, 12});
    for (DayRecord& r : records) r.bar_end = BAR_START;
    const std::string kept = to_sjis("晴れのち曇り");
    std::memcpy(records[0].diary_text, kept.data(), kept.size());
    write_file(december_file, std::string(reinterpret_cast<const char*>(records), MONTH_FILE_SIZE));
    Script s;
    s.wait_ms(10);
    edit_cell(s, "36.5").stroke(SCAN_RIGHT);  // the editor's cursor left at 4
    s.stroke(SCAN_RETURN).wait_ms(400).stroke(SCAN_ESC).wait_ms(100).check([] {
        EXPECT_STREQ(field_text(diary.month_records[0].diary_text), "");
        EXPECT_EQ(text_row(5, 38, 49), std::string(12, ' '));
        EXPECT_EQ(diary.cursor_column, 2) << "the cell stays";
    });
    s.stroke(SCAN_RETURN).wait_ms(400).stroke(SCAN_UP).wait_ms(50).check([&] {
        EXPECT_EQ(text_row(5, 38, 49), kept);
    });
    s.stroke(SCAN_RETURN).wait_ms(100);
    strokes(s, {SCAN_ESC, SCAN_RETURN});
    ASSERT_EQ(run_on(s), 0);
    EXPECT_EQ(file_bytes(december_file).substr(13, 41), kept + std::string(41 - kept.size(), '\0'));
}

TEST_F(EndToEndTest, TwentyDoubleByteCharactersFillTheDiaryAndATwentyFirstIsRefused)
{
    const std::string twenty_one = "あいうえおかきくけこさしすせそたちつてとな";
    Script s;
    s.wait_ms(10);
    strokes(s, {SCAN_RIGHT, SCAN_RIGHT});
    // The refusal's tone takes 50 ms; RETURN comes after it.
    s.stroke(SCAN_RETURN).wait_ms(400).type(twenty_one).wait_ms(200).stroke(SCAN_RETURN);
    strokes(s, {SCAN_ESC, SCAN_RETURN});
    ASSERT_EQ(run_on(s), 0);
    std::string expected = to_sjis(twenty_one).substr(0, 40);
    expected += '\0';
    EXPECT_EQ(file_bytes(december_file).substr(13, 41), expected);
    ASSERT_FALSE(machine.speaker.log.empty());
    EXPECT_EQ(machine.speaker.log.back().frequency_hz, 2000);
    EXPECT_EQ(machine.speaker.log.back().duration_us, 50'000);
}

}  // namespace
