// Unsaved edits survive a run that ends without the exit menu: every
// accepted edit that changes the month keeps it in a recovery file, and the
// next start asks whether to take it back.
#include <sys/stat.h>

#include <tuple>
#include <vector>

#include "diary_fixture.h"
#include "screen/graph.h"

namespace {

using UnsavedEditsTest = DiaryTest;

const std::string recovery = std::string(".") + december_file + ".unsaved";

// Day 1's temperature typed in the editor and accepted.
Script& type_day_one(Script& s, const char* text)
{
    return s.wait_ms(10)
        .stroke(SCAN_RETURN)
        .wait_ms(400)
        .type(text)
        .wait_ms(50)
        .stroke(SCAN_RETURN);
}

std::string day_one_temperature()
{
    return reinterpret_cast<const char*>(diary.month_records[0].temperature_text);
}

// A run that accepts 36.5 on day 1 and then stops where it is, as a killed one does.
void run_cut_short_after_an_edit()
{
    Script s;
    type_day_one(s, "36.5").check([] {
        ASSERT_TRUE(exists(recovery));
        struct stat st {};
        stat(recovery.c_str(), &st);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    });
    EXPECT_EQ(run_on(s), SCRIPT_ENDED);
}

TEST_F(UnsavedEditsTest, OnlyAnAcceptedEditThatChangesTheMonthIsKept)
{
    Script s;
    // Cancelled, then accepted with nothing typed: the month is as it was.
    s.wait_ms(10).stroke(SCAN_RETURN).wait_ms(400).type("36.5").stroke(SCAN_ESC).wait_ms(50);
    s.stroke(SCAN_LEFT).stroke(SCAN_RETURN).wait_ms(400).stroke(SCAN_RETURN).check([] {
        EXPECT_FALSE(exists(recovery));
    });
    EXPECT_EQ(run_on(s), SCRIPT_ENDED);
    EXPECT_EQ(day_one_temperature(), "");
}

TEST_F(UnsavedEditsTest, NextStartOffersTheEditsAndRestoringKeepsThemUnsavedUntilSaved)
{
    run_cut_short_after_an_edit();
    EXPECT_EQ(std::filesystem::file_size(december_file), 0u) << "nothing saved";
    Script s;
    s.wait_ms(10).check([] {
        EXPECT_EQ(screen_text(4, 22, "未保存の入力が残っています．"),
                  to_sjis("未保存の入力が残っています．"));
        EXPECT_EQ(screen_text(10, 24, "復元する"), to_sjis("復元する"));
        EXPECT_EQ(screen_text(34, 24, "破棄する"), to_sjis("破棄する"));
        EXPECT_EQ(text_attr(10, 24), marked);
        EXPECT_NE(text_attr(34, 24), marked);
        EXPECT_EQ(day_one_temperature(), "") << "the month file's month until asked";
    });
    // ESC does nothing here; → and ← move the choice; RETURN restores.
    strokes(s, {SCAN_ESC, SCAN_RIGHT, SCAN_LEFT, SCAN_RETURN}).check([] {
        EXPECT_EQ(day_one_temperature(), "36.5");
        EXPECT_EQ(text_row(5, 11, 15), "36.5 ");
        EXPECT_NE(screen_text(10, 24, "復元する"), to_sjis("復元する")) << "the question is gone";
        EXPECT_EQ(text_attr(11, 5), marked) << "the key loop runs on day 1";
        EXPECT_TRUE(exists(recovery)) << "still unsaved";
    });
    strokes(s, {SCAN_ESC, SCAN_RETURN});
    EXPECT_EQ(run_on(s), 0);
    EXPECT_EQ(file_bytes(december_file).substr(4, 5), std::string("36.5\0", 5));
    EXPECT_FALSE(exists(recovery));
}

// A month as the diary writes it: dated, every day's bar from its temperature.
std::string month_of(Month m, std::initializer_list<std::tuple<int, const char*, const char*>> days)
{
    DayRecord records[MONTH_RECORDS] = {};
    stamp_dates(records, m);
    for (auto [day, temperature, text] : days) {
        set_text(records[day - 1].temperature_text, temperature);
        set_text(records[day - 1].diary_text, to_sjis(text).c_str());
    }
    for (DayRecord& r : records) {
        bool out_of_range;
        r.bar_end = bar_end_for_temperature(r.temperature_text, &out_of_range);
    }
    return std::string(reinterpret_cast<const char*>(records), MONTH_FILE_SIZE);
}

void keep_as_unsaved(const char* path, Month m, const std::string& image)
{
    StoreError error;
    auto earlier = MonthStore::open(path, m, &error);
    ASSERT_TRUE(earlier);
    ASSERT_EQ(
        earlier->write_recovery(
            MonthBytes(reinterpret_cast<const uint8_t*>(image.data()), MONTH_FILE_SIZE), &error),
        StoreStatus::done);
}

struct Screen {
    std::vector<uint16_t> chars;
    std::vector<uint8_t> attrs, pixels;
    bool operator==(const Screen&) const = default;
};

Screen screen_now()
{
    return {{machine.text.chars, machine.text.chars + TEXT_CELLS},
            {machine.text.attrs, machine.text.attrs + TEXT_CELLS},
            {&machine.graphics[0][0], &machine.graphics[0][0] + GRAPHICS_WIDTH * GRAPHICS_HEIGHT}};
}

// 復元する at the start, or when a month key enters the month: the day rows
// and bars of the restored records, as a start on them shows them, with
// nothing left of the texts and bars drawn from the month file first.
TEST_F(UnsavedEditsTest, RestoringShowsTheMonthExactlyAsAStartOnItWould)
{
    const Month january{2027, 1};
    const char* january_file = "nore12701.dat";
    const std::string in_file = month_of(january, {{1, "36.5", "abcdefgh"}, {2, "37.2", "日本語"}});
    const std::string restored =
        month_of(january, {{1, "", "ab"}, {2, "36", "日"}, {3, "36.1", "x"}});
    write_file(january_file, restored);
    Screen fresh;
    Script start;
    start.wait_ms(10).check([&] { fresh = screen_now(); });
    EXPECT_EQ(run_opening(start, opening_of(january)), SCRIPT_ENDED);
    ASSERT_EQ(text_row(5, 38, 39), "ab");

    for (bool stepped : {false, true}) {
        SCOPED_TRACE(stepped ? "stepped into" : "at the start");
        reset_all_state();
        write_file(january_file, in_file);
        keep_as_unsaved(january_file, january, restored);
        Script s;
        s.wait_ms(10);
        if (stepped) s.stroke(SCAN_ROLL_UP);
        s.stroke(SCAN_RETURN).check([&] {
            EXPECT_EQ(records_image(), restored);
            EXPECT_TRUE(screen_now() == fresh);
            EXPECT_EQ(text_row(5, 38, 45), "ab      ");
        });
        int status = stepped ? run_on(s) : run_opening(s, opening_of(january));
        EXPECT_EQ(status, SCRIPT_ENDED);
    }
}

// A recovery file that differs from the month file in its bars and in bytes
// behind the texts only (as an earlier version wrote one after an edit
// that changed no text) holds no edit: nothing is asked, and it goes.
TEST_F(UnsavedEditsTest, ARecoveryFileWithoutAnEditOfATextIsNotOffered)
{
    const std::string in_file = month_of({2026, 12}, {{1, "36.5", "ab"}});
    std::string kept = in_file;
    kept[56 * 15 + 54] = 0;                 // day 16's bar, drawn
    std::memcpy(&kept[13], "ab\0\0\0", 5);  // what lay behind day 1's text, zeroed
    std::memcpy(&kept[56 + 13], "\0old", 4);
    write_file(december_file, in_file);
    keep_as_unsaved(december_file, {2026, 12}, kept);
    ASSERT_TRUE(exists(recovery));
    Script s;
    s.wait_ms(10).check([] {
        EXPECT_EQ(text_attr(11, 5), marked) << "no question: the key loop runs";
        EXPECT_FALSE(exists(recovery));
    });
    EXPECT_EQ(run_on(s), SCRIPT_ENDED);
    EXPECT_EQ(file_bytes(december_file), in_file);
}

TEST_F(UnsavedEditsTest, DiscardingRemovesTheRecoveryFileAndKeepsTheMonthFile)
{
    run_cut_short_after_an_edit();
    Script s;
    strokes(s, {SCAN_RIGHT, SCAN_RETURN}).check([] {
        EXPECT_EQ(day_one_temperature(), "");
        EXPECT_FALSE(exists(recovery));
        EXPECT_EQ(text_attr(11, 5), marked);
    });
    EXPECT_EQ(run_on(s), SCRIPT_ENDED);
    Script again;
    again.wait_ms(10).check([] { EXPECT_EQ(text_attr(11, 5), marked) << "no question"; });
    EXPECT_EQ(run_on(again), SCRIPT_ENDED);
}

TEST_F(UnsavedEditsTest, QuittingWithoutSavingGivesTheEditsUp)
{
    write_file(december_file, pattern(MONTH_FILE_SIZE, 3));
    Script s;
    type_day_one(s, "36.5").check([] { EXPECT_TRUE(exists(recovery)); });
    strokes(s, {SCAN_ESC, SCAN_RIGHT, SCAN_RETURN});
    EXPECT_EQ(run_on(s), 0);
    EXPECT_EQ(file_bytes(december_file), pattern(MONTH_FILE_SIZE, 3));
    EXPECT_FALSE(exists(recovery));
}

// A second copy of the month: the fatal report's code 5, the first copy's
// month and recovery file untouched. Another month of the folder is free.
TEST_F(UnsavedEditsTest, SecondCopyOfTheMonthIsRefused)
{
    write_file(december_file, pattern(MONTH_FILE_SIZE, 4));
    StoreError error;
    auto first_copy = MonthStore::open(december_file, {2026, 12}, &error);
    ASSERT_TRUE(first_copy);
    ASSERT_EQ(first_copy->write_recovery(first_copy->loaded(), &error), StoreStatus::done);
    const std::string kept = file_bytes(recovery);
    EXPECT_EQ(run_on(Script{}), 1);
    EXPECT_EQ(std::string(machine.stdout_log.begin(), machine.stdout_log.end()),
              "\nERROR CODE 5\n" + to_sjis("ファイルは他で使用中です．"));
    EXPECT_EQ(text_row(3, 1, 26), to_sjis("ファイルは他で使用中です．"));
    EXPECT_EQ(file_bytes(december_file), pattern(MONTH_FILE_SIZE, 4));
    EXPECT_EQ(file_bytes(recovery), kept);

    Script november;
    strokes(november, {SCAN_ESC, SCAN_RIGHT, SCAN_RETURN});
    EXPECT_EQ(run_on(november, DosDate{2026, 11, 3}), 0);
}

}  // namespace
