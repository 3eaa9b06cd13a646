// diary_reset_state puts every piece of the diary's state back as constructed,
// each compared whole with a fresh one, so that a member added to any of them
// is checked without a change here. (Whether a global stands outside these is
// checked on the built libraries: tests/app/state_symbols.cmake.)
#include "app/field_edit.h"
#include "app/month_file_state.h"
#include "diary_fixture.h"
#include "edit/line_edit_call.h"
#include "edit/line_editor.h"
#include "pc98/pc98_state.h"

namespace {

using ResetStateTest = DiaryTest;

// A fault hook that lets every call through.
int no_fault(StoreCall, size_t*) { return 0; }

TEST_F(ResetStateTest, EveryPartOfTheStateIsBackAsConstructed)
{
    // A run that opens the month, keeps an edit in the history and ends with
    // an edit open (the script runs out inside it).
    Script s;
    edit_cell(s, "36.5").stroke(SCAN_DOWN).stroke(SCAN_RETURN).wait_ms(400).type("3");
    run_on(s);
    // What the run did not leave behind, set by hand.
    month_file.recovery_failure_reported = true;
    month_file.pending_notice = NOTICE_CANNOT_KEEP;
    pc98.pending_lead = 0x82;
    line_editor_run_every_pass(true);
    month_store_fault = no_fault;

    ASSERT_EQ(diary.month, (Month{2026, 12}));
    ASSERT_EQ(diary.cursor_row, FIRST_DAY_ROW + 1);
    ASSERT_NE(month_file.store, nullptr);
    ASSERT_EQ(month_file.records_before_edit[0].month, 12);
    ASSERT_EQ(field_histories.temperature.count, 1);
    ASSERT_NE(pc98.lio_work_area, nullptr);
    ASSERT_TRUE(edit_call.open);
    ASSERT_NE(line_editor.edit_pos, 0);

    diary_reset_state();

    EXPECT_TRUE(diary == Diary{});
    EXPECT_TRUE(month_file == MonthFileState{});
    EXPECT_TRUE(field_histories == FieldHistories{});
    EXPECT_TRUE(line_editor == LineEditorState{});
    EXPECT_TRUE(edit_call == LineEditCall{});
    EXPECT_TRUE(pc98 == Pc98State{});
    EXPECT_EQ(month_store_fault, nullptr);
    EXPECT_TRUE(month_is_free(december_file));
}

}  // namespace
