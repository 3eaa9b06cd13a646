// Whole runs as a person types them: edits reach the month file only through
// "save", and closing the window during an edit waits for the edit to end.
#include "diary_fixture.h"

namespace {

using EndToEndTest = DiaryTest;

// RETURN opens the cell, the editor settles, the text is typed and accepted.
Script& edit_cell(Script& s, const std::string& utf8)
{
    s.stroke(SCAN_RETURN).wait_ms(400).type(utf8).wait_ms(50).stroke(SCAN_RETURN);
    return s;
}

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

}  // namespace
