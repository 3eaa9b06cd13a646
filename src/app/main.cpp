// The program's spine: the entry with its start-up in order, the key loop
// that answers one key at a time on the diary screen, and the normal shutdown
// that the exit menu runs.
#include "app/diary.h"
#include "app/field_edit.h"
#include "edit/line_editor.h"
#include "machine/machine.h"
#include "month/month_store.h"
#include "pc98/console.h"
#include "pc98/keyboard.h"
#include "pc98/lio.h"
#include "pc98/pc98_state.h"
#include "pc98/text_screen.h"
#include "screen/graph.h"
#include "screen/screen.h"

namespace {

// Without its work area the graphics ROM must not be called at all, so the
// program cannot show its screen: it says why and stops.
[[noreturn]] void graphics_unavailable()
{
    constexpr const char* message = "\x83O\x83\x89\x83t\x83"
                                    "B\x83"
                                    "b\x83N\x89\xe6\x96\xca\x82\xf0\x8f\x89\x8a\xfa\x89\xbb"
                                    "\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81"
                                    "D";  // グラフィック画面を初期化できません．
    dos_write_stdout(message);
    dos_write_stdout("\n");
    console_write(message);
    console_write("\r\n");
    show_cursor();
    machine_hold_screen();
    dos_exit(1);
}

void read_today()
{
    DosDate date = dos_get_date();
    diary.today.year = static_cast<int16_t>(date.year);
    diary.today.month = static_cast<uint8_t>(date.month);
    diary.today.day = static_cast<uint8_t>(date.day);
}

}  // namespace

Diary diary;

void diary_reset_state()
{
    release_month_file();
    diary = Diary{};
    month_store_fault = nullptr;
    pc98_reset();
    line_editor_reset();
    field_edit_reset();
}

void start_up()
{
    clear_text_screen();
    if (lio_init() != 0) graphics_unavailable();
    lio_screen(3, 1, 0, 1);
    lio_color(0, 0, 15, 2);
    lio_view(0, 0, 639, 399, 0, 0);
    lio_clear();
    read_today();
    open_month_file();
    draw_frame();
    draw_day_rows();
    draw_graph();
}

void draw_month()
{
    clear_text_screen();
    draw_day_rows();
    draw_graph();
}

int diary_main(const MonthOpening& opening)
{
    diary.opening = opening;
    start_up();
    offer_unsaved_month();
    run_key_loop();
    return 0;
}

void enter_navigation()
{
    show_navigation_help();
    show_recovery_notice();
    console_move(column_x[diary.cursor_column], diary.cursor_row);
    mark_current_cell(STYLE_REVERSE_BLINK);
    hide_cursor();
}

int16_t run_key_loop()
{
    enter_navigation();
    for (;;) {
        uint16_t key = wait_key();
        if (diary.notice_shown) clear_step_notice();
        switch (key) {
        case KEY_UP:
        case KEY_LEFT:
        case KEY_RIGHT:
        case KEY_DOWN:
        case KEY_TAB: move_cursor(key); break;
        case KEY_HOME_CLR: go_to_today(); break;
        case KEY_RETURN:
            mark_current_cell(STYLE_PLAIN);
            note_month_before_edit();
            edit_field();
            write_recovery_if_changed();
            break;
        // ROLL UP turns the page forward, as it scrolls a text forward.
        case KEY_ROLL_UP:
            if (step_month(+1) == MENU_QUIT) return MENU_QUIT;
            break;
        case KEY_ROLL_DOWN:
            if (step_month(-1) == MENU_QUIT) return MENU_QUIT;
            break;
        // Closing the window never loses edits: it asks as ESC does.
        case KEY_ESC:
        case KEY_CLOSE_REQUEST:
            if (run_exit_menu() == MENU_QUIT) return MENU_QUIT;
            break;
        default: break;
        }
    }
}

void shut_down()
{
    close_month_file();
    lio_clear();
    clear_text_screen();
    flush_keys();
    show_cursor();
}
