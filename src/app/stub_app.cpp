// STUB: replaced by main.cpp, month_file.cpp, navigation.cpp, exit_menu.cpp, fatal_error.cpp.
#include "app/diary.h"
#include "machine/machine.h"
#include "pc98/keyboard.h"
// Minimal bodies for the diary's entry points: diary_main discards keys until KEY_ESC and then
// returns 0, while the month, cursor and menu functions touch no state and give constants.
Diary diary;
const char* const error_messages[5] = {};
int diary_main() { for (;;) { if (wait_key() == KEY_ESC) return 0; } }
void diary_reset_state() {}
int16_t run_key_loop() { return 27; }
void shut_down() {}
int16_t month_length(int16_t, int8_t) { return 30; }
void build_month_file_name() {}
void open_month_file() {}
void prepare_month(bool) {}
int save_month_file() { return 0; }
void close_month_file() {}
int16_t move_cursor(uint16_t) { return 0; }
int16_t run_exit_menu() { return 27; }
// The error code is ignored, so every fatal error reaches dos_exit as 1.
void fatal_error(int16_t) { dos_exit(1); }
