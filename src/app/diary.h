// The diary's own state and the operations of its core: the month file, the
// start-up and key loop, cursor navigation, the exit menu, the fatal report.
#pragma once

#include <cstdint>

#include "month/month_format.h"

struct Today {
    int16_t year;  // full year
    uint8_t day;
    uint8_t month;
};

// Subsystem 1's state: the month and the cursor.
struct Diary {
    DayRecord month_records[MONTH_RECORDS];  // the only copy of the data; record i is day i + 1
    int16_t days_in_month;                   // 28..31
    Today today;                             // read once at start-up
    char month_file_path[32];                // "nore" + (year - 1900) + two-digit month + ".dat"
    int16_t cursor_column;                   // 0 temperature, 1 SEX, 2 diary
    int16_t cursor_row;                      // text row 5..19
    int16_t current_day;                     // record index 0..days_in_month - 1
};
extern Diary diary;

constexpr int16_t column_x[3] = {11, 17, 38};
constexpr int16_t column_width[3] = {5, 3, 42};

// Program entry: start-up, the key loop, the exit status.
int diary_main();
// Start-up up to the key loop: the screens prepared, the month loaded and drawn.
void start_up();
// Every global of every subsystem back to its state at process start.
void diary_reset_state();

// Start-up, key loop, shutdown.
int16_t run_key_loop();
void shut_down();

// The month file.
int16_t month_length(int16_t year, int8_t month);
void build_month_file_name();
void open_month_file();
void prepare_month(bool is_new);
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

// Unsaved edits, kept in the month's recovery file after every accepted edit
// that changed the month, and offered at the next start.
void remember_month();         // before an edit
void keep_month_if_changed();  // after it
void keep_unsaved_month();
bool has_unsaved_month();     // a recovery file differs from the month file
void take_unsaved_month();    // its records become the unsaved edits
void forget_unsaved_month();  // the recovery file goes
// Asks, before the key loop, whether the unsaved edits of an earlier run are
// taken or given up.
void offer_unsaved_month();

// Navigation and the exit menu.
int16_t move_cursor(uint16_t key);
// The current cell in colour 6: style 3 marks it (reverse, blinking), style 0 unmarks it.
void mark_current_cell(uint16_t style);
int16_t run_exit_menu();

// The fatal report: never returns.
[[noreturn]] void fatal_error(int16_t code);
// "\nERROR CODE n" and "\nmessage" on standard output.
void write_error_report(int16_t code);
// Codes 0..4 as the original has them; 5: the month is open in another copy.
constexpr int16_t ERROR_MONTH_IN_USE = 5;
extern const char* const error_messages[6];
