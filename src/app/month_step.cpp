// Stepping to the next or the previous month with ROLL UP and ROLL DOWN.
//
// With unsaved edits the help panel asks first, as the exit menu does
// (保存して移動する, 構わず移動する, 入力に戻る). The month stepped to is had
// (its lock taken) before the open one is let go, so when it cannot be had
// (another copy of the diary holds it, its file cannot be opened) the diary
// stays on its month, edits and all, and the report stands on row 25, under
// the rules, until the next key. Both months are opened and let go by the
// same rules as at start-up and shutdown: a new month's file is created
// empty and goes again when it is left so, and a month with a recovery file
// of earlier unsaved edits offers them as at start-up.
#include <optional>

#include "app/diary.h"
#include "pc98/console.h"
#include "pc98/text_screen.h"
#include "screen/screen.h"

namespace {

constexpr int16_t notice_row = 25;

void show_step_notice(int16_t code)
{
    write_error_report(code);
    console_move(4, notice_row);
    console_format("ERROR CODE %d  %s", code, error_messages[code]);
    diary.notice_shown = true;
}

// The month entered from its first day, drawn and offered as start-up does.
void show_entered_month()
{
    diary.cursor_column = COLUMN_TEMPERATURE;
    diary.cursor_row = FIRST_DAY_ROW;
    diary.current_day = 0;
    draw_month();
    offer_unsaved_month();
    enter_navigation();
}

void go_or_stay(Month to)
{
    if (int16_t code = change_month(to)) {
        show_step_notice(code);
        return;
    }
    show_entered_month();
}

}  // namespace

int16_t step_month(int16_t direction)
{
    std::optional<Month> to = direction > 0 ? next_month(diary.month) : previous_month(diary.month);
    if (!to) return 0;
    if (month_has_unsaved_edits()) {
        switch (ask_before_stepping()) {
        case STEP_BACK: show_navigation_help(); return 0;
        // Answered as on the diary screen.
        case STEP_CLOSE_REQUESTED: return run_exit_menu() == MENU_QUIT ? MENU_QUIT : 0;
        // Saved, the edits need no recovery file, even if the step cannot be made.
        case STEP_SAVED: remove_recovery_file(); break;
        case STEP_GIVEN_UP: break;
        }
        show_navigation_help();
    }
    go_or_stay(*to);
    return 0;
}

void clear_step_notice()
{
    clear_cells(2, notice_row, 79);
    diary.notice_shown = false;
}
