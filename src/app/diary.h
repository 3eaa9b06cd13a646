// The operations of the diary's core: the start-up and key loop, the month
// file, cursor navigation, stepping between months, the exit menu and the
// fatal report. Its data is in screen/diary_state.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "screen/diary_state.h"

// Program entry: start-up, the key loop, the exit status.
int diary_main(const MonthOpening& opening = {});
// Start-up up to the key loop: the screens prepared, the month loaded and drawn.
void start_up();
// The open month over the frame as start-up draws it: the text screen blank,
// then the day rows and the bars of days 1 to 15.
void draw_month();
// Every global of every subsystem back to its state at process start: the
// structs of screen/diary_state.h, app/month_file_state.h, app/field_edit.h,
// edit/line_editor.h, edit/line_edit_call.h and pc98/pc98_state.h, and the
// month store's fault hook.
void diary_reset_state();

// Start-up, key loop, shutdown.
int16_t run_key_loop();
void shut_down();

// The month file.
int16_t month_length(int16_t year, int8_t month);
// month_file_path for diary.month, in the opening's folder.
void build_month_file_name();
// Start-up's open: the month the command line named (in its file, when it
// gave one), else today's; does not return when the month cannot be had.
void open_month_file();
void prepare_month(bool is_new);
// The month `to` in place of the open one, which is let go as the quitting
// choices let it go (after the save, or with its edits given up): 0, or the
// fatal report's code of why `to` cannot be had, the open month kept as it is.
int16_t change_month(Month to);
// True when the texts of some day differ from what the month file holds; an
// edit that puts back the same text is no change, and neither are the bytes
// behind a text's terminator (the editor zeroes them in a cell it edits), a
// bar the graph draws or the dates.
bool month_has_unsaved_edits();
enum SaveResult : int {
    SAVE_DONE = 0,               // the 1736 bytes are safely on the disk
    SAVE_FAILED = -1,            // the month file keeps its former bytes
    SAVE_CHANGED_ELSEWHERE = 1,  // another program changed the file: not overwritten
};
int save_month_file(bool overwrite_changes = false);
// Both quitting choices: the unsaved edits are settled, the file is closed
// (and goes when it is still empty and the diary made it).
void close_month_file();
// Lets the month go as it is (its lock), without closing choices: the fatal
// report and a reset.
void release_month_file();

// Unsaved edits, kept in the month's recovery file after every edit that
// changed the month while its texts differ from the month file's (and the
// file removed when they no longer do), and offered at the next start.
void note_month_before_edit();     // before an edit
void write_recovery_if_changed();  // after it
void write_recovery_file();
bool has_unsaved_month();     // a recovery file's texts differ from the month file's
void take_unsaved_month();    // its records become the unsaved edits
void remove_recovery_file();  // the recovery file goes
// Asks, before the key loop, whether the unsaved edits of an earlier run are
// taken or given up.
void offer_unsaved_month();
// The days (bit 0 day 1) the month file changed since the offered edits
// were kept: only the days those edits changed are taken from them.
uint32_t days_changed_elsewhere();

// What became of the month's recovery file when it could not be used as it
// was, or of an edit that could not be kept: said on row 25 until the next
// key, once the diary screen is up again.
enum RecoveryNotice : int16_t {
    NOTICE_NONE,
    NOTICE_MOVED_ASIDE,  // a damaged one of the user's was renamed; recovery goes on
    NOTICE_FOREIGN,      // another user's, left alone; the edits go under another name
    NOTICE_UNUSABLE,     // the user's, but neither readable nor movable; the same
    NOTICE_CANNOT_KEEP,  // nothing can be kept until the month is saved
};
void report_recovery_notice(int16_t notice);  // the weightiest reported is said
void show_recovery_notice();
// The unsaved-edits question's note of the days changed elsewhere, on rows 23 and 25.
void show_changed_days_note(uint32_t days);
// "1-3,5,12": the days of a bit set, for the note.
constexpr size_t DAY_LIST_SIZE = 64;
void format_day_list(uint32_t days, char* out, size_t size);

// Navigation and the exit menu.
int16_t move_cursor(uint16_t key);
// The current cell in yellow: STYLE_REVERSE_BLINK marks it, STYLE_PLAIN unmarks it.
void mark_current_cell(uint16_t style);
// HOME/CLR: today's temperature cell, when today's month is open, reached
// as the arrow keys would reach it; in any other month nothing.
void go_to_today();
// What the exit menu returns: the program ends (after saving or not), or
// the user goes back to the diary screen.
enum MenuResult : int16_t {
    MENU_BACK = 1,
    MENU_QUIT = 27,
};
int16_t run_exit_menu();
// Before a month key goes with unsaved edits: the exit menu's question with
// 保存して移動する, 構わず移動する and 入力に戻る. A close request answers it too.
enum StepAnswer : int16_t { STEP_SAVED, STEP_GIVEN_UP, STEP_BACK, STEP_CLOSE_REQUESTED };
int16_t ask_before_stepping();

// ROLL UP and ROLL DOWN: the next (+1) or previous (-1) month, asking first
// about unsaved edits. MENU_QUIT when the program is to end (a close request
// during the question led to the exit menu's quitting), otherwise 0.
int16_t step_month(int16_t direction);
// The report of a step that could not be made goes with the next key.
void clear_step_notice();
// The diary screen's cursor state as the key loop starts it: rules 1 to 3,
// the current cell highlighted, the hardware cursor hidden.
void enter_navigation();

// The fatal report: never returns.
[[noreturn]] void fatal_error(int16_t code);
// "\nERROR CODE n" and "\nmessage" on standard output.
void write_error_report(int16_t code);
// Codes 0..3: out of memory and the month file failing to open, to read and
// to write; 4 has no message; 5: the month is open in another copy.
constexpr int16_t ERROR_MONTH_IN_USE = 5;
extern const char* const error_messages[6];
