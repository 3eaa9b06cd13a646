// Any month within reach: the month the command line names, and ROLL UP and
// ROLL DOWN stepping to the next and the previous month, asking first about
// unsaved edits.
#include <vector>

#include "diary_fixture.h"
#include "month/month_store.h"
#include "screen/graph.h"

namespace {

using MonthStepTest = DiaryTest;

const char* const question_line = "保存して移動する        構わず移動する        入力に戻る";
const char* const rule_line = "【第12条】　← →キーで選択し 【RETURN】キーで実行します．";
// Start column and width of each choice in question_line. Eight, seven and five double-width
// characters give 16, 14 and 10 columns, with eight spaces between them, so the starts match those
// of the exit menu.
constexpr int choice_x[3] = {10, 34, 56};
constexpr int choice_width[3] = {16, 14, 10};

// A month file of month m as the diary writes one, with a diary text on some days.
std::string month_image(Month m, std::initializer_list<std::pair<int, const char*>> texts = {})
{
    // Zeroed first, so the bytes behind each text and the records past the end of the month are
    // zero and images can be compared whole.
    DayRecord records[MONTH_RECORDS] = {};
    stamp_dates(records, m);
    // Days count from 1 here, records from 0.
    for (auto [day, text] : texts) set_text(records[day - 1].diary_text, to_sjis(text).c_str());
    // Goes over all 31 records, including those past the end of a shorter month.
    for (DayRecord& r : records) r.bar_end = BAR_START;
    return std::string(reinterpret_cast<const char*>(records), MONTH_FILE_SIZE);
}

std::string day_text(const std::string& image, int day)
{
    // The diary text starts at byte 13 of a 56-byte record, so day 2's is at 56 + 13 = 69.
    // Building from c_str() ends the text at its terminator; the image must reach that far.
    return std::string(image.c_str() + 56 * (day - 1) + 13);
}

// " yy mm dd" of the day shown on row 5.
std::string first_row_date() { return text_row(5, 1, 9); }

bool navigation_shown()
{
    // The question overwrites both of these rows, 22 with its own rule and 24 with the choices, so
    // finding both texts shows that it is gone.
    return screen_text(4, 22, "【第１条】") == to_sjis("【第１条】") &&
           screen_text(4, 24, "【第３条】") == to_sjis("【第３条】");
}

void expect_diary_screen_of(Month m, const char* date)
{
    // The date on the screen has two digits for the year, the same for 1900 and 2000, so the month
    // itself is compared as well.
    EXPECT_EQ(diary.month, m);
    EXPECT_EQ(diary.days_in_month, days_in_month_of(m.year, m.month));
    EXPECT_EQ(first_row_date(), date);
    EXPECT_TRUE(navigation_shown());
    // A month just opened starts at its first cell, wherever the cursor stood in the month before.
    EXPECT_EQ(diary.current_day, 0);
    EXPECT_EQ(diary.cursor_column, 0);
    EXPECT_EQ(text_attr(11, 5), marked);
    EXPECT_FALSE(machine.text.cursor.display);
}

// The question as the exit menu looks: rule, choices, one choice highlighted
// over exactly its width.
void expect_question_at(int choice)
{
    EXPECT_EQ(screen_text(4, 22, rule_line), to_sjis(rule_line));
    EXPECT_EQ(screen_text(10, 24, question_line), to_sjis(question_line));
    for (int i = 0; i < 3; i++) {
        // Goes one column beyond the choice on both sides: for choice 0 columns 9 to 26, of which
        // 10 to 25 must be highlighted. A highlight too wide or too narrow by one column fails.
        for (int x = choice_x[i] - 1; x <= choice_x[i] + choice_width[i]; x++) {
            bool inside = x >= choice_x[i] && x < choice_x[i] + choice_width[i];
            EXPECT_EQ(text_attr(x, 24) == marked, inside && i == choice)
                << "choice " << i << " column " << x;
        }
    }
    EXPECT_FALSE(machine.text.cursor.display);
}

// The title's date, x 560.. of y 28..43: the PC's clock, whatever month is open.
std::vector<uint8_t> title_date_pixels()
{
    // Copies the pixels, since the screen changes as the script goes on.
    std::vector<uint8_t> pixels;
    for (int y = 28; y <= 43; y++)
        for (int x = 560; x < GRAPHICS_WIDTH; x++) pixels.push_back(machine.graphics[y][x]);
    return pixels;
}

TEST_F(MonthStepTest, NamedMonthOpensWithItsOwnDatesAndLengthUnderTodaysTitle)
{
    std::vector<uint8_t> todays_title;
    Script today;
    today.wait_ms(10).check([&] { todays_title = title_date_pixels(); });
    run_on(today);
    // If the check in the script had never run, the vector would be empty and the comparisons
    // below would mean nothing.
    ASSERT_FALSE(todays_title.empty());

    // The ends of the range and both kinds of century year: February has 28 days in 1900 and 2100
    // but 29 in 2000. The year part of the name grows as needed, so 9999 gives 8099 and the name
    // nore809912.dat.
    struct Case {
        Month month;
        const char* name;
        const char* first_date;
        int days;
    } cases[] = {
        {{1900, 1}, "nore001.dat", " 00 01 01", 31},
        {{1900, 2}, "nore002.dat", " 00 02 01", 28},
        {{1999, 12}, "nore9912.dat", " 99 12 01", 31},
        {{2000, 1}, "nore10001.dat", " 00 01 01", 31},
        {{2000, 2}, "nore10002.dat", " 00 02 01", 29},
        {{2026, 11}, "nore12611.dat", " 26 11 01", 30},
        {{2099, 12}, "nore19912.dat", " 99 12 01", 31},
        {{2100, 1}, "nore20001.dat", " 00 01 01", 31},
        {{2100, 2}, "nore20002.dat", " 00 02 01", 28},
        {{9999, 12}, "nore809912.dat", " 99 12 01", 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script s;
        s.wait_ms(10).check([&] {
            expect_diary_screen_of(c.month, c.first_date);
            EXPECT_TRUE(title_date_pixels() == todays_title);
            // Opening a new month creates an empty file; its size changes with the save below.
            EXPECT_EQ(std::filesystem::file_size(c.name), 0u);
        });
        strokes(s, {SCAN_ESC, SCAN_RETURN});
        EXPECT_EQ(run_opening(s, opening_of(c.month)), 0);
        std::string saved = file_bytes(c.name);
        ASSERT_EQ(saved.size(), static_cast<size_t>(MONTH_FILE_SIZE));
        DayRecord records[MONTH_RECORDS];
        std::memcpy(records, saved.data(), MONTH_FILE_SIZE);
        // The full year must come back from the saved records, not just the two digits shown on
        // the screen.
        EXPECT_EQ(month_of_records(records), c.month);
        EXPECT_EQ(records[c.days - 1].day, c.days);
        // A month of 31 days fills the array, so there is no record after its last day to look at.
        if (c.days < MONTH_RECORDS) {
            EXPECT_EQ(records[c.days].day, 0);
        }
        std::filesystem::remove(c.name);
    }
}

TEST_F(MonthStepTest, FileByPathOpensItselfAndStepsAmongTheFilesOfItsFolder)
{
    std::filesystem::create_directory("old");
    // The name backup.dat tells nothing about the month, but the records in it carry November
    // 2026.
    write_file("old/backup.dat", month_image({2026, 11}, {{1, "霜月"}}));
    write_file("old/nore12612.dat", month_image({2026, 12}, {{1, "師走"}}));
    Script s;
    s.wait_ms(10).check([] {
        expect_diary_screen_of({2026, 11}, " 26 11 01");
        EXPECT_EQ(screen_text(38, 5, "霜月"), to_sjis("霜月"));
    });
    s.stroke(SCAN_ROLL_UP).check([] {
        expect_diary_screen_of({2026, 12}, " 26 12 01");
        EXPECT_EQ(screen_text(38, 5, "師走"), to_sjis("師走"));
    });
    // Going back to November opens the file with the month's regular name in the same folder, not
    // backup.dat, from which the run started.
    s.stroke(SCAN_ROLL_DOWN).check([] {
        EXPECT_STREQ(diary.month_file_path, "old/nore12611.dat");
    });
    strokes(s, {SCAN_ESC, SCAN_RIGHT, SCAN_RETURN});
    EXPECT_EQ(run_opening(s, opening_of({2026, 11}, "old", "old/backup.dat")), 0);
    // That November file was created by the step back and left without a save, so it must be gone.
    EXPECT_FALSE(exists("old/nore12611.dat")) << "the folder's own November was new and empty";
    EXPECT_FALSE(exists("nore12612.dat")) << "nothing in the current directory";
}

TEST_F(MonthStepTest, StepsCrossTheYearBothWaysAndANewMonthLeftUnsavedLeavesNoFile)
{
    write_file("nore12612.dat", month_image({2026, 12}, {{1, "師走"}}));
    write_file("nore12701.dat", month_image({2027, 1}, {{1, "睦月"}}));
    // Taken before the run, to show at the end that passing through December did not rewrite its
    // file.
    const std::string december = file_bytes("nore12612.dat");
    Script s;
    s.wait_ms(10).check([] { expect_diary_screen_of({2027, 1}, " 27 01 01"); });
    s.stroke(SCAN_ROLL_DOWN).check([] {
        expect_diary_screen_of({2026, 12}, " 26 12 01");
        EXPECT_EQ(screen_text(38, 5, "師走"), to_sjis("師走"));
    });
    // From December through January to February, which has no file yet. Nothing was edited, so no
    // step asks a question.
    strokes(s, {SCAN_ROLL_UP, SCAN_ROLL_UP}).check([] {
        expect_diary_screen_of({2027, 2}, " 27 02 01");
        EXPECT_EQ(std::filesystem::file_size("nore12702.dat"), 0u);
        // The four columns that January's two-character text filled must be blank in February.
        EXPECT_EQ(text_row(5, 38, 41), "    ") << "the month before left nothing behind";
    });
    s.stroke(SCAN_ROLL_DOWN).check([] {
        expect_diary_screen_of({2027, 1}, " 27 01 01");
        // Stepping away removes the unsaved new month at once, not just when the program ends.
        EXPECT_FALSE(exists("nore12702.dat"));
    });
    strokes(s, {SCAN_ESC, SCAN_RIGHT, SCAN_RETURN});
    EXPECT_EQ(run_opening(s, opening_of({2027, 1})), 0);
    EXPECT_EQ(file_bytes("nore12612.dat"), december);
}

TEST_F(MonthStepTest, NothingLiesBeyondTheFirstAndTheLastMonth)
{
    for (Month m : {Month{1900, 1}, Month{9999, 12}}) {
        SCOPED_TRACE(month_label(m));
        Script s;
        s.wait_ms(10);
        // DOWN moves off the first day beforehand, because opening any month sets current_day back
        // to 0. Day 1 still being current shows that the key did nothing.
        strokes(s, {SCAN_DOWN, m.year == 1900 ? SCAN_ROLL_DOWN : SCAN_ROLL_UP}).check([m] {
            EXPECT_EQ(diary.month, m);
            EXPECT_EQ(diary.current_day, 1) << "the cursor stays where it was";
        });
        strokes(s, {SCAN_ESC, SCAN_RIGHT, SCAN_RETURN});
        EXPECT_EQ(run_opening(s, opening_of(m)), 0);
        // The opened month is new and is left unsaved, so its own file goes as well; anything
        // still in the folder would be a month created beyond the limit.
        EXPECT_TRUE(std::filesystem::is_empty(".")) << "no month beyond was created";
    }
}

TEST_F(MonthStepTest, AStepShowsTheMonthExactlyAsAStartOnItWould)
{
    // Day 15 is in the last visible row, 19, when the month is shown from its start, so both ends
    // of the list have text to compare.
    write_file("nore12611.dat", month_image({2026, 11}, {{1, "霜月"}, {15, "半ば"}}));
    std::vector<uint16_t> chars;
    std::vector<uint8_t> attrs, pixels;
    // Copies the text, attributes and pixels of a fresh start on November for the comparison after
    // the step.
    auto capture = [&] {
        chars.assign(machine.text.chars, machine.text.chars + TEXT_CELLS);
        attrs.assign(machine.text.attrs, machine.text.attrs + TEXT_CELLS);
        pixels.assign(&machine.graphics[0][0],
                      &machine.graphics[0][0] + GRAPHICS_WIDTH * GRAPHICS_HEIGHT);
    };
    Script fresh;
    fresh.wait_ms(10).check(capture);
    run_opening(fresh, opening_of({2026, 11}));

    Script stepped;
    stepped.wait_ms(10);
    // Rows 5 to 19 show 15 days, so 20 strokes scroll December on to day index 20. With the two
    // RIGHT strokes, scroll position, row and column all differ from a fresh start, and anything
    // carried over would show.
    repeat_stroke(stepped, SCAN_DOWN, 20);
    strokes(stepped, {SCAN_RIGHT, SCAN_RIGHT, SCAN_ROLL_DOWN}).check([&] {
        EXPECT_TRUE(std::equal(chars.begin(), chars.end(), machine.text.chars));
        EXPECT_TRUE(std::equal(attrs.begin(), attrs.end(), machine.text.attrs));
        EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), &machine.graphics[0][0]));
        EXPECT_EQ(diary.cursor_row, 5);
        // The cursor is hidden, but its position must still follow the first cell.
        EXPECT_EQ(machine.text.cursor.column, 11);
        EXPECT_EQ(machine.text.cursor.row, 5);
    });
    EXPECT_EQ(run_on(stepped), SCRIPT_ENDED);
}

TEST_F(MonthStepTest, QuestionLooksLikeTheExitMenuAndBackKeepsMonthCellAndEdits)
{
    Script s;
    s.wait_ms(10).stroke(SCAN_DOWN);
    // Accepting the temperature moves the cursor one cell to the right, which is why column 17 is
    // the highlighted one below.
    edit_cell(s, "36.5");
    s.stroke(SCAN_ROLL_UP).check([] { expect_question_at(0); });
    s.stroke(SCAN_RIGHT).check([] { expect_question_at(1); });
    s.stroke(SCAN_RIGHT).check([] { expect_question_at(2); });
    s.stroke(SCAN_RIGHT).check([] { expect_question_at(0); });
    s.stroke(SCAN_LEFT).check([] { expect_question_at(2); });
    // Nothing but ← → RETURN answers, ESC and the month keys included.
    strokes(s, {SCAN_ESC, SCAN_UP, SCAN_DOWN, SCAN_TAB, SCAN_ROLL_UP, SCAN_ROLL_DOWN}).check([] {
        expect_question_at(2);
        EXPECT_EQ(text_attr(17, 6), marked) << "the cell stays highlighted under the question";
    });
    // The highlight is on the last choice, so RETURN goes back to the input and must leave month,
    // cell and edit alone.
    s.stroke(SCAN_RETURN).check([] {
        EXPECT_TRUE(navigation_shown());
        EXPECT_EQ(diary.month, (Month{2026, 12}));
        EXPECT_EQ(diary.current_day, 1);
        EXPECT_EQ(text_attr(17, 6), marked);
        EXPECT_STREQ(reinterpret_cast<const char*>(diary.month_records[1].temperature_text),
                     "36.5");
    });
    // Asked again, the question starts at its first choice.
    s.stroke(SCAN_ROLL_DOWN).check([] { expect_question_at(0); });
    EXPECT_EQ(run_on(s), SCRIPT_ENDED);
}

TEST_F(MonthStepTest, SaveAndGoOrGoWithoutSaving)
{
    // Four combinations: whether the edit is saved, and whether December had a file before, which
    // decides what leaving it unsaved has to leave behind.
    for (bool save : {true, false}) {
        for (bool existed : {true, false}) {
            SCOPED_TRACE(testing::Message() << (save ? "save and go" : "go") << ", "
                                            << (existed ? "old month" : "new month"));
            const std::string former = month_image({2026, 12}, {{2, "前"}});
            if (existed) write_file(december_file, former);
            Script s;
            // Two cells to the right is the diary text, where the edit goes.
            s.wait_ms(10).stroke(SCAN_RIGHT).stroke(SCAN_RIGHT);
            edit_cell(s, "元日");
            s.stroke(SCAN_ROLL_UP);
            if (!save) s.stroke(SCAN_RIGHT);
            s.stroke(SCAN_RETURN).check([] {
                expect_diary_screen_of({2027, 1}, " 27 01 01");
                EXPECT_EQ(std::filesystem::file_size("nore12701.dat"), 0u);
            });
            // Back in December: what the file now holds, with no question.
            s.stroke(SCAN_ROLL_DOWN).check([save] {
                expect_diary_screen_of({2026, 12}, " 26 12 01");
                EXPECT_EQ(screen_text(38, 5, "元日") == to_sjis("元日"), save);
                EXPECT_FALSE(exists("nore12701.dat"));
            });
            // Quits without saving: a saved December keeps its file, while a December that was new
            // again loses the one this last step made.
            strokes(s, {SCAN_ESC, SCAN_RIGHT, SCAN_RETURN});
            EXPECT_EQ(run_on(s), 0);
            if (save) {
                EXPECT_EQ(day_text(file_bytes(december_file), 1), to_sjis("元日"));
            } else if (existed) {
                // Going without saving must leave the old file as it was, byte for byte.
                EXPECT_EQ(file_bytes(december_file), former);
            } else {
                EXPECT_FALSE(exists(december_file));
            }
            std::filesystem::remove(december_file);
        }
    }
}

// Lets every call through except writes, which fail as on a full disk.
int disk_full(StoreCall call, size_t*) { return call == StoreCall::write ? ENOSPC : 0; }

TEST_F(MonthStepTest, FailedSaveKeepsTheEditsAndBringsTheQuestionBack)
{
    const std::string report = "ERROR CODE 3  " + to_sjis("ファイルの書き込みに失敗しました．");
    Script s;
    s.wait_ms(10);
    // The fault is set once the edit is over, so that it meets the save asked for by the question.
    edit_cell(s, "36.7").check([] { month_store_fault = disk_full; });
    strokes(s, {SCAN_ROLL_UP, SCAN_RETURN}).check([&] {
        expect_question_at(0);
        // The report stands on row 23, between the rule and the choices. Both end columns count,
        // so 4 to 3 + size covers exactly its length.
        EXPECT_EQ(text_row(23, 4, 3 + static_cast<int>(report.size())), report);
        EXPECT_EQ(diary.month, (Month{2026, 12}));
        EXPECT_STREQ(reinterpret_cast<const char*>(diary.month_records[0].temperature_text),
                     "36.7");
        // The failed save left the new month's file empty, so the edit is held in memory.
        EXPECT_EQ(std::filesystem::file_size(december_file), 0u);
        // The disk has room again from here on, so repeating the same choice succeeds.
        month_store_fault = nullptr;
    });
    s.stroke(SCAN_RETURN).check([] { expect_diary_screen_of({2027, 1}, " 27 01 01"); });
    strokes(s, {SCAN_ESC, SCAN_RIGHT, SCAN_RETURN});
    EXPECT_EQ(run_on(s), 0);
    // The temperature starts at byte 4 of a record. The length 5 is given so that the terminator
    // is compared too.
    EXPECT_EQ(file_bytes(december_file).substr(4, 5), std::string("36.7\0", 5));
    std::string out(machine.stdout_log.begin(), machine.stdout_log.end());
    // The console gets the report as well, once for the one failed attempt.
    EXPECT_EQ(out, "\nERROR CODE 3\n" + to_sjis("ファイルの書き込みに失敗しました．"));
}

TEST_F(MonthStepTest, AMonthChangedElsewhereIsSavedOverOnlyWhenChosenAgain)
{
    const std::string note = to_sjis("ファイルが他で変更されています．");
    const std::string other = month_image({2026, 12}, {{3, "他"}});
    write_file(december_file, month_image({2026, 12}));
    Script s;
    s.wait_ms(10);
    // Another program changes the file after the diary has read it, while an edit is pending.
    edit_cell(s, "36.1").check([&] { write_file(december_file, other); });
    // The first choice to save writes nothing: the note appears, the question comes back and the
    // other program's bytes stay.
    strokes(s, {SCAN_ROLL_UP, SCAN_RETURN}).check([&] {
        expect_question_at(0);
        EXPECT_EQ(text_row(23, 4, 3 + static_cast<int>(note.size())), note);
        EXPECT_EQ(file_bytes(december_file), other);
    });
    // Choosing save again with the note on the screen counts as consent, so the month is written
    // over and the step goes on.
    s.stroke(SCAN_RETURN).check([] { EXPECT_EQ(diary.month, (Month{2027, 1})); });
    EXPECT_EQ(run_on(s), SCRIPT_ENDED);
    EXPECT_EQ(file_bytes(december_file).substr(4, 5), std::string("36.1\0", 5));
}

// An edit counts when it leaves some text other than the month file's, and
// then only: the month keys ask, and the recovery file is there, exactly
// then. Bytes behind a text's terminator are no text (the editor zeroes
// them in a cell it edits), and neither is a bar the graph draws.
TEST_F(MonthStepTest, EditsThatPutBackTheSameTextAreNoChange)
{
    const std::string recovery = std::string(".") + december_file + ".unsaved";
    std::string image = month_image({2026, 12}, {{15, "x"}});
    // Five bytes, the terminator included, as in the record's text field.
    std::memcpy(&image[4], "36.5", 5);
    image[54] = 0, image[55] = 1;               // a bar that does not match: only the texts count
    // The text ends after ab, and cd lies behind the terminator. Accepting the cell clears those
    // bytes in memory, which must not count as an edit.
    std::memcpy(&image[56 + 13], "ab\0cd", 6);  // left over by an earlier deletion
    image[56 * 15 + 54] = 0;                    // day 16 never drawn: bar_end 0
    write_file(december_file, image);
    struct Case {
        const char* name;
        std::function<void(Script&)> edit;
        bool asks;
    } cases[] = {
        {"day 15's diary accepted as it was, day 16 scrolled in and its bar drawn",
         [](Script& s) {
             // Fourteen strokes lead to day 15 on the last visible row. Accepting its diary text
             // moves on to day 16, which scrolls in and gets its bar.
             repeat_stroke(s, SCAN_DOWN, 14);
             strokes(s, {SCAN_RIGHT, SCAN_RIGHT});
             s.stroke(SCAN_RETURN).wait_ms(400).stroke(SCAN_RETURN).check([] {
                 EXPECT_EQ(diary.current_day, 15);
                 EXPECT_EQ(diary.month_records[15].bar_end, BAR_START);
             });
         },
         false},
        {"a text with bytes left behind its end opened and accepted",
         [](Script& s) {
             strokes(s, {SCAN_DOWN, SCAN_RIGHT, SCAN_RIGHT});
             // The first RETURN opens the editor, and after the wait the second accepts the text
             // unchanged.
             s.stroke(SCAN_RETURN).wait_ms(400).stroke(SCAN_RETURN).check([] {
                 // Built with a length of 6 so that the bytes behind the terminator are compared:
                 // cd must have become zeros although the text stayed ab.
                 EXPECT_EQ(std::string(
                               reinterpret_cast<const char*>(diary.month_records[1].diary_text), 6),
                           std::string("ab\0\0\0\0", 6));
             });
         },
         false},
        {"the same temperature typed again", [](Script& s) { edit_cell(s, "36.5"); }, false},
        {"opened and left with ESC",
         [](Script& s) { s.stroke(SCAN_RETURN).wait_ms(400).stroke(SCAN_ESC); }, false},
        {"changed, then changed back",
         [](Script& s) {
             edit_cell(s, "37.0");
             // The first edit moved on to the next cell, so LEFT returns to the temperature to put
             // the old text back.
             s.stroke(SCAN_LEFT);
             edit_cell(s, "36.5");
         },
         false},
        {"changed", [](Script& s) { edit_cell(s, "37.0"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script s;
        s.wait_ms(10);
        c.edit(s);
        // The recovery file must already agree before the month key is pressed, as it follows the
        // edit and not the question.
        s.check([&] { EXPECT_EQ(exists(recovery), c.asks); });
        s.stroke(SCAN_ROLL_UP).check([&] {
            EXPECT_EQ(screen_text(10, 24, question_line) == to_sjis(question_line), c.asks);
            // Either the question appears or the month changes, never both: an edit that does not
            // count steps straight to January.
            EXPECT_EQ(diary.month == (Month{2027, 1}), !c.asks);
        });
        EXPECT_EQ(run_on(s), SCRIPT_ENDED);
        // The script stopped in the middle of the diary, so its state is dropped before the files
        // are looked at and the next case starts.
        reset_all_state();
        std::filesystem::remove("nore12701.dat");
        // Whatever was edited, the month file itself stays untouched until a save, the leftover
        // bytes and odd bars included.
        EXPECT_EQ(file_bytes(december_file), image);
    }
}

TEST_F(MonthStepTest, CloseDuringTheQuestionOpensTheExitMenuAsOnTheDiaryScreen)
{
    const char* const menu_line = "保存して終了する        構わず終了する        入力に戻る";
    for (bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "save and quit" : "back");
        Script s;
        s.wait_ms(10);
        edit_cell(s, "36.2");
        // The exit menu takes the place of the question and starts at its own first choice.
        s.stroke(SCAN_ROLL_UP).close().wait_ms(40).check([&] {
            EXPECT_EQ(screen_text(10, 24, menu_line), to_sjis(menu_line));
            EXPECT_EQ(text_attr(10, 24), marked);
        });
        if (quit) {
            s.stroke(SCAN_RETURN);
        } else {
            // LEFT wraps to the last choice. Going back leads to the diary screen, not to the
            // question that was open before, and the step is given up.
            strokes(s, {SCAN_LEFT, SCAN_RETURN}).check([] {
                EXPECT_TRUE(navigation_shown());
                EXPECT_EQ(diary.month, (Month{2026, 12}));
                EXPECT_EQ(text_attr(17, 5), marked);
            });
        }
        int status = run_on(s);
        EXPECT_EQ(status, quit ? 0 : SCRIPT_ENDED);
        if (quit) {
            EXPECT_EQ(file_bytes(december_file).substr(4, 5), std::string("36.2\0", 5));
        }
        // The question had not been answered, so January must not have been opened, which would
        // have created its file.
        EXPECT_FALSE(exists("nore12701.dat"));
        reset_all_state();
        std::filesystem::remove(december_file);
    }
}

TEST_F(MonthStepTest, MonthThatCannotBeOpenedKeepsTheDiaryOnItsMonth)
{
    const std::string report = "ERROR CODE 1  " + to_sjis("ファイルがオープンできません．");
    for (bool save : {true, false}) {
        SCOPED_TRACE(save ? "save and go" : "go");
        // A directory under January's name makes opening it fail.
        std::filesystem::create_directory("nore12701.dat");
        Script s;
        s.wait_ms(10);
        edit_cell(s, "36.4");
        s.stroke(SCAN_ROLL_UP);
        if (!save) s.stroke(SCAN_RIGHT);
        s.stroke(SCAN_RETURN).check([&] {
            EXPECT_EQ(diary.month, (Month{2026, 12}));
            EXPECT_STREQ(reinterpret_cast<const char*>(diary.month_records[0].temperature_text),
                         "36.4");
            EXPECT_TRUE(navigation_shown());
            // By now the question is gone, so the report stands on row 25, below the navigation
            // rules.
            EXPECT_EQ(text_row(25, 4, 3 + static_cast<int>(report.size())), report);
            EXPECT_EQ(text_attr(17, 5), marked);
            // The save comes before the attempt to open January and holds even though that fails:
            // a full file with save, an empty one without.
            EXPECT_EQ(std::filesystem::file_size(december_file), save ? MONTH_FILE_SIZE : 0u);
            // Choosing to go without saving does not give the edits up until the other month is
            // open, so their recovery file must still be there.
            EXPECT_EQ(exists(std::string(".") + december_file + ".unsaved"), !save);
        });
        // The next key clears the report. With the directory removed, the second step can succeed.
        s.stroke(SCAN_DOWN).check([] {
            EXPECT_EQ(text_row(25), std::string(TEXT_COLUMNS, ' '));
            std::filesystem::remove("nore12701.dat");
        });
        // Saved, the month has nothing unsaved left; otherwise it still asks.
        s.stroke(SCAN_ROLL_UP).check([save] {
            EXPECT_EQ(diary.month == (Month{2027, 1}), save);
            EXPECT_EQ(screen_text(10, 24, question_line) == to_sjis(question_line), !save);
        });
        EXPECT_EQ(run_on(s), SCRIPT_ENDED);
        reset_all_state();
        // What stands under January's name may be a file by now, or still the directory if a check
        // failed, so remove_all is used for either.
        std::filesystem::remove_all("nore12701.dat");
        std::filesystem::remove(december_file);
    }
}

// Whether another copy could have the month now.
bool month_is_free(const char* path, Month m)
{
    StoreError error;
    // The opened store is a temporary that ends with this statement, so the look keeps no hold on
    // the month. Opening creates a missing file, which callers have to remove.
    return MonthStore::open(path, m, &error) != nullptr;
}

TEST_F(MonthStepTest, AStepLetsGoOfTheMonthLeftAndHasTheMonthEntered)
{
    const std::string recovery = std::string(".") + december_file + ".unsaved";
    for (bool save : {true, false}) {
        SCOPED_TRACE(save ? "save and go" : "go");
        Script s;
        s.wait_ms(10);
        edit_cell(s, "36.6").check([&] {
            EXPECT_TRUE(exists(recovery));
            // The diary holds its month from the moment it opens it, not just while saving, so a
            // second open must fail.
            EXPECT_FALSE(month_is_free(december_file, {2026, 12}));
            EXPECT_TRUE(month_is_free("nore12701.dat", {2027, 1}));
            // Without this, the step below would meet a file that the test made instead of
            // creating January itself.
            std::filesystem::remove("nore12701.dat");  // made by that look
        });
        s.stroke(SCAN_ROLL_UP);
        if (!save) s.stroke(SCAN_RIGHT);
        s.stroke(SCAN_RETURN).check([&] {
            EXPECT_EQ(diary.month, (Month{2027, 1}));
            EXPECT_FALSE(exists(recovery)) << "saved, or given up";
            // Must come before the look below, which would create the missing December file again.
            EXPECT_EQ(exists(december_file), save) << "a new month left unsaved goes";
            EXPECT_TRUE(month_is_free(december_file, {2026, 12}));
            if (!save) std::filesystem::remove(december_file);  // made by that look
            // The hold has passed from December to January: the month left can be opened by others
            // and the one entered cannot.
            EXPECT_FALSE(month_is_free("nore12701.dat", {2027, 1}));
        });
        EXPECT_EQ(run_on(s), SCRIPT_ENDED);
        reset_all_state();
        std::filesystem::remove(december_file);
        std::filesystem::remove("nore12701.dat");
    }
}

TEST_F(MonthStepTest, AMonthHadByAnotherCopyIsReportedAndTheDiaryStays)
{
    StoreError error;
    // Lives until the end of the test and so keeps January taken during the whole run.
    auto other_copy = MonthStore::open("nore12701.dat", {2027, 1}, &error);
    ASSERT_TRUE(other_copy);
    const std::string report = "ERROR CODE 5  " + to_sjis("ファイルは他で使用中です．");
    Script s;
    s.wait_ms(10);
    edit_cell(s, "36.9");
    // RIGHT picks going without saving. The edits must survive even so, since January turns out to
    // be taken.
    strokes(s, {SCAN_ROLL_UP, SCAN_RIGHT, SCAN_RETURN}).check([&] {
        EXPECT_EQ(diary.month, (Month{2026, 12}));
        EXPECT_STREQ(reinterpret_cast<const char*>(diary.month_records[0].temperature_text),
                     "36.9");
        EXPECT_EQ(text_row(25, 4, 3 + static_cast<int>(report.size())), report);
        // The diary must not let go of December before January is its own, or another copy could
        // take it in between.
        EXPECT_FALSE(month_is_free(december_file, {2026, 12})) << "still the diary's";
    });
    EXPECT_EQ(run_on(s), SCRIPT_ENDED);
    EXPECT_EQ(std::string(machine.stdout_log.begin(), machine.stdout_log.end()),
              "\nERROR CODE 5\n" + to_sjis("ファイルは他で使用中です．"));
}

TEST_F(MonthStepTest, AMonthWithEditsOfAnEarlierRunOffersThemWhenSteppedInto)
{
    {
        // An earlier run on January that ended without its menu.
        StoreError error;
        auto earlier = MonthStore::open("nore12701.dat", {2027, 1}, &error);
        ASSERT_TRUE(earlier);
        std::string image = month_image({2027, 1}, {{1, "睦月"}});
        // Writes the recovery file alone. When the block ends the store goes away and frees
        // January, leaving the edits behind for the run below.
        ASSERT_EQ(earlier->write_recovery(
                      MonthBytes(reinterpret_cast<const uint8_t*>(image.data()), MONTH_FILE_SIZE),
                      &error),
                  StoreStatus::done);
    }
    Script s;
    // December has no edits, so the step goes through without the question, and the offer to
    // restore comes up in January.
    s.wait_ms(10).stroke(SCAN_ROLL_UP).check([] {
        EXPECT_EQ(diary.month, (Month{2027, 1}));
        EXPECT_EQ(screen_text(10, 24, "復元する"), to_sjis("復元する"));
        EXPECT_EQ(text_attr(10, 24), marked);
    });
    s.stroke(SCAN_RETURN).check([] {
        EXPECT_EQ(screen_text(38, 5, "睦月"), to_sjis("睦月"));
        expect_diary_screen_of({2027, 1}, " 27 01 01");
    });
    // Restored, they are unsaved edits: the next step asks.
    s.stroke(SCAN_ROLL_DOWN).check([] { expect_question_at(0); });
    EXPECT_EQ(run_on(s), SCRIPT_ENDED);
}

}  // namespace
