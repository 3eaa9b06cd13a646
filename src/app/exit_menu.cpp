// The exit menu in the help area: save and quit, quit without saving, or
// back to input, picked with ← and → and carried out with RETURN. The
// question before a month key goes, and the one about an earlier run's
// unsaved edits, are asked in the same way and places.
//
//     row 22   【第12条】　← →キーで選択し 【RETURN】キーで実行します．
//     row 23   (the report of a save that failed, or of a file changed elsewhere)
//     row 24   保存して終了する        構わず終了する        入力に戻る
//              col 10                  col 34                col 56
#include <cassert>

#include "app/diary.h"
#include "machine/machine.h"
#include "pc98/colours.h"
#include "pc98/console.h"
#include "pc98/keyboard.h"
#include "pc98/text_screen.h"
#include "screen/screen.h"

namespace {

// A one-line menu in the help area: the rule line on row 22, the choices on
// row 24, each choice starting at its column and highlighted over its width.
struct MenuLine {
    const char* rule;
    const char* choices;
    const int16_t* choice_x;
    const int16_t* choice_width;
    int16_t count;
    bool hears_close;  // a close request answers it (CHOICE_CLOSE), or it waits on
};

constexpr int16_t menu_choice_x[3] = {10, 34, 56};
constexpr int16_t menu_choice_width[3] = {16, 14, 10};
constexpr int16_t menu_choices = sizeof menu_choice_x / sizeof menu_choice_x[0];
static_assert(sizeof menu_choice_width / sizeof menu_choice_width[0] == menu_choices);

enum MenuChoice : int16_t { CHOICE_SAVE, CHOICE_QUIT, CHOICE_BACK, CHOICE_CLOSE };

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

constexpr MenuLine exit_menu{rule_line,         menu_line,    menu_choice_x,
                             menu_choice_width, menu_choices, false};

// Before a month key goes: the exit menu with "go" in place of "quit".
//
//     row 24   保存して移動する        構わず移動する        入力に戻る
constexpr MenuLine step_question{
    rule_line,
    "\x95\xdb\x91\xb6\x82\xb5\x82\xc4\x88\xda\x93\xae\x82\xb7\x82\xe9        "
    "\x8d\x5c\x82\xed\x82\xb8\x88\xda\x93\xae\x82\xb7\x82\xe9        "
    "\x93\xfc\x97\xcd\x82\xc9\x96\xdf\x82\xe9",
    menu_choice_x,
    menu_choice_width,
    menu_choices,
    true,
};

// The question after a run that ended without the exit menu, in the same
// places: its choices where the exit menu's first two are.
//
//     row 22   未保存の入力が残っています．　← →キーで選択し 【RETURN】キーで実行します．
//     row 24   復元する                破棄する
//              col 10                  col 34
constexpr int16_t unsaved_choice_x[2] = {10, 34};
constexpr int16_t unsaved_choice_width[2] = {8, 8};
enum UnsavedChoice : int16_t { CHOICE_RESTORE, CHOICE_DISCARD };

constexpr MenuLine unsaved_question{
    "\x96\xa2\x95\xdb\x91\xb6\x82\xcc\x93\xfc\x97\xcd\x82\xaa\x8e"
    "c\x82\xc1\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81"
    "D\x81@\x81\xa9 \x81\xa8\x83L\x81[\x82\xc5\x91I\x91\xf0\x82\xb5 "
    "\x81yRETURN\x81z\x83L\x81[\x82\xc5\x8e\xc0\x8ds\x82\xb5\x82\xdc\x82\xb7\x81"
    "D",
    "\x95\x9c\x8c\xb3\x82\xb7\x82\xe9                \x94j\x8a\xfc\x82\xb7\x82\xe9",
    unsaved_choice_x,
    unsaved_choice_width,
    2,
    false,
};

constexpr const char* changed_elsewhere_note =
    "\x83t\x83@\x83"
    "C\x83\x8b\x82\xaa\x91\xbc\x82\xc5\x95\xcf\x8dX\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82"
    "\xb7\x81"
    "D\x82\xe0\x82\xa4\x88\xea\x93x\x91I\x82\xd4\x82\xc6\x8f\xe3\x8f\x91\x82\xab\x82\xb5\x82\xdc"
    "\x82\xb7\x81"
    "D";
// ファイルが他で変更されています．もう一度選ぶと上書きします．

constexpr int16_t write_failure = 3;

// What row 23 says after a save that did not happen.
enum MenuNote : int16_t { NOTE_NONE, NOTE_SAVE_FAILED, NOTE_CHANGED_ELSEWHERE };

void show_menu(const MenuLine& menu)
{
    hide_cursor();
    blank_help_area();
    console_move(4, 22);
    console_write(menu.rule);
    console_move(10, 24);
    console_write(menu.choices);
}

void mark_choice(const MenuLine& menu, int16_t choice, uint16_t style)
{
    fill_attributes(menu.choice_x[choice], 24, menu.choice_width[choice], YELLOW, style);
}

int16_t pick_choice(const MenuLine& menu)
{
    int16_t selection = 0;
    mark_choice(menu, selection, STYLE_REVERSE_BLINK);
    for (;;) {
        switch (uint16_t key = wait_key()) {
        case KEY_RETURN: return selection;
        case KEY_LEFT:
            mark_choice(menu, selection, STYLE_PLAIN);
            selection = static_cast<int16_t>((selection + menu.count - 1) % menu.count);
            mark_choice(menu, selection, STYLE_REVERSE_BLINK);
            break;
        case KEY_RIGHT:
            mark_choice(menu, selection, STYLE_PLAIN);
            selection = static_cast<int16_t>((selection + 1) % menu.count);
            mark_choice(menu, selection, STYLE_REVERSE_BLINK);
            break;
        // ESC, a close request it does not hear and every other key: the
        // menu waits for a choice.
        default:
            if (key == KEY_CLOSE_REQUEST && menu.hears_close) return CHOICE_CLOSE;
            break;
        }
    }
}

// Between the rule and the choices, where the user looks before choosing again.
void show_note(MenuNote note)
{
    if (note == NOTE_NONE) return;
    console_move(4, 23);
    if (note == NOTE_SAVE_FAILED)
        console_format("ERROR CODE %d  %s", write_failure, error_messages[write_failure]);
    else
        console_write(changed_elsewhere_note);
}

// The save a menu's first choice makes: NOTE_NONE when it is done, else the
// note to show when the menu comes back. Chosen again after the note of a
// change elsewhere, the save overwrites the other program's change.
MenuNote save_for_menu(MenuNote note)
{
    switch (save_month_file(note == NOTE_CHANGED_ELSEWHERE)) {
    case SAVE_DONE: return NOTE_NONE;
    case SAVE_CHANGED_ELSEWHERE: return NOTE_CHANGED_ELSEWHERE;
    default:
        // The edits stay in memory: the user may free some room and try
        // again, or leave without saving.
        write_error_report(write_failure);
        return NOTE_SAVE_FAILED;
    }
}

// A menu whose first choice saves, asked again with its note until the save
// is done or another choice is made.
int16_t ask_saving_first(const MenuLine& menu)
{
    MenuNote note = NOTE_NONE;
    for (;;) {
        show_menu(menu);
        show_note(note);
        int16_t choice = pick_choice(menu);
        if (choice != CHOICE_SAVE) return choice;
        note = save_for_menu(note);
        if (note == NOTE_NONE) return CHOICE_SAVE;
    }
}

}  // namespace

int16_t run_exit_menu()
{
    if (ask_saving_first(exit_menu) == CHOICE_BACK) {
        show_navigation_help();
        return MENU_BACK;
    }
    // Saved, or left without saving.
    shut_down();
    return MENU_QUIT;
}

int16_t ask_before_stepping()
{
    switch (ask_saving_first(step_question)) {
    case CHOICE_SAVE: return STEP_SAVED;
    case CHOICE_QUIT: return STEP_GIVEN_UP;
    case CHOICE_BACK: return STEP_BACK;
    default: return STEP_CLOSE_REQUESTED;
    }
}

void offer_unsaved_month()
{
    if (!has_unsaved_month()) {
        // A recovery file whose texts are the month file's holds no edit.
        remove_recovery_file();
        return;
    }
    show_menu(unsaved_question);
    show_changed_days_note(days_changed_elsewhere());
    if (pick_choice(unsaved_question) == CHOICE_RESTORE) {
        take_unsaved_month();
        // Drawn anew, not over the rows of the month file: a restored text
        // shorter than the one it replaces leaves nothing of it behind.
        draw_month();
    } else {
        remove_recovery_file();
        blank_help_area();
    }
}
