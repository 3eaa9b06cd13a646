// The exit menu in the help area: save and quit, quit without saving, or
// back to input, picked with ← and → and carried out with RETURN.
//
//     row 22   【第12条】　← →キーで選択し 【RETURN】キーで実行します．
//     row 23   (the report of a save that failed)
//     row 24   保存して終了する        構わず終了する        入力に戻る
//              col 10                  col 34                col 56
#include <cassert>

#include "app/diary.h"
#include "pc98/console.h"
#include "pc98/keyboard.h"
#include "pc98/text_screen.h"
#include "screen/screen.h"

namespace {

constexpr int16_t menu_choice_x[3] = {10, 34, 56};
constexpr int16_t menu_choice_width[3] = {16, 14, 10};
constexpr int16_t menu_choices = sizeof menu_choice_x / sizeof menu_choice_x[0];
static_assert(sizeof menu_choice_width / sizeof menu_choice_width[0] == menu_choices);

enum MenuChoice : int16_t { CHOICE_SAVE, CHOICE_QUIT, CHOICE_BACK };

constexpr const char* rule_line =
    "\x81y\x91\xe6"
    "12\x8f\xf0\x81z\x81@\x81\xa9 \x81\xa8\x83L\x81[\x82\xc5\x91I\x91\xf0\x82\xb5 "
    "\x81yRETURN\x81z\x83L\x81[\x82\xc5\x8e\xc0\x8ds\x82\xb5\x82\xdc\x82\xb7\x81"
    "D";
// 【第12条】　← →キーで選択し 【RETURN】キーで実行します．
constexpr const char* menu_line =
    "\x95\xdb\x91\xb6\x82\xb5\x82\xc4\x8fI\x97\xb9\x82\xb7\x82\xe9        "
    "\x8d\x5c\x82\xed\x82\xb8\x8fI\x97\xb9\x82\xb7\x82\xe9        "
    "\x93\xfc\x97\xcd\x82\xc9\x96\xdf\x82\xe9";
// 保存して終了する        構わず終了する        入力に戻る

constexpr int16_t write_failure = 3;

void blank_help_area() { clear_cells(2, 21, 480); }

void show_menu()
{
    hide_cursor();
    blank_help_area();
    console_move(4, 22);
    console_write(rule_line);
    console_move(10, 24);
    console_write(menu_line);
}

void mark_choice(int16_t choice, uint16_t style)
{
    fill_attributes(menu_choice_x[choice], 24, menu_choice_width[choice], 6, style);
}

MenuChoice pick_choice()
{
    int16_t selection = CHOICE_SAVE;
    mark_choice(selection, 3);
    for (;;) {
        switch (wait_key()) {
        case KEY_RETURN: return static_cast<MenuChoice>(selection);
        case KEY_LEFT:
            mark_choice(selection, 0);
            selection = static_cast<int16_t>((selection + menu_choices - 1) % menu_choices);
            mark_choice(selection, 3);
            break;
        case KEY_RIGHT:
            mark_choice(selection, 0);
            selection = static_cast<int16_t>((selection + 1) % menu_choices);
            mark_choice(selection, 3);
            break;
        // ESC, a close request and every other key: the menu waits for a choice.
        default: break;
        }
    }
}

// Between the rule and the choices, where the user looks before choosing again.
void show_save_failure()
{
    console_move(4, 23);
    console_format("ERROR CODE %d  %s", write_failure, error_messages[write_failure]);
}

}  // namespace

int16_t run_exit_menu()
{
    bool save_failed = false;
    for (;;) {
        show_menu();
        if (save_failed) show_save_failure();
        switch (pick_choice()) {
        case CHOICE_SAVE:
            if (save_month_file() == 0) {
                shut_down();
                return 27;
            }
            // The edits stay in memory: the user may free some room and try
            // again, or leave without saving.
            write_error_report(write_failure);
            save_failed = true;
            break;
        case CHOICE_QUIT: shut_down(); return 27;
        case CHOICE_BACK:
            blank_help_area();
            show_navigation_help();
            return 1;
        }
    }
}
