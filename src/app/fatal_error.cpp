// The one report of a failure the program cannot go on without: the month
// file could not be opened or read, or another copy of the diary has it.
// Both screens are cleared, the numbered code and its message go to standard
// output (and onto the text screen, where the console cursor stood), and the
// process ends with status 1.
#include <cstdio>

#include "app/diary.h"
#include "machine/machine.h"
#include "pc98/console.h"
#include "pc98/keyboard.h"
#include "pc98/lio.h"

const char* const error_messages[6] = {
    "\x83\x81\x83\x82\x83\x8a\x95s\x91\xab\x82\xc5\x82\xb7\x81"
    "D",  // メモリ不足です．
    "\x83t\x83@\x83"
    "C\x83\x8b\x82\xaa\x83I\x81[\x83v\x83\x93\x82\xc5\x82\xab\x82\xdc\x82\xb9"
    "\x82\xf1\x81"
    "D",  // ファイルがオープンできません．
    "\x83t\x83@\x83"
    "C\x83\x8b\x82\xcc\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94s"
    "\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81"
    "D",  // ファイルの読み込みに失敗しました．
    "\x83t\x83@\x83"
    "C\x83\x8b\x82\xcc\x8f\x91\x82\xab\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94s"
    "\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81"
    "D",  // ファイルの書き込みに失敗しました．
    "",
    "\x83t\x83@\x83"
    "C\x83\x8b\x82\xcd\x91\xbc\x82\xc5\x8eg\x97p\x92\x86\x82\xc5\x82\xb7\x81"
    "D",  // ファイルは他で使用中です．
};

namespace {
int16_t known_code(int16_t code) { return code >= 0 && code <= ERROR_MONTH_IN_USE ? code : 4; }
}  // namespace

void write_error_report(int16_t code)
{
    code = known_code(code);
    char line[24];
    std::snprintf(line, sizeof line, "\nERROR CODE %d", code);
    dos_write_stdout(line);
    dos_write_stdout("\n");
    dos_write_stdout(error_messages[code]);
}

void fatal_error(int16_t code)
{
    code = known_code(code);
    // Let go of, never deleted: an empty month file stays for the next start.
    release_month_file();
    lio_clear();
    clear_text_screen();
    write_error_report(code);
    // The console's line feed keeps the column, as DOS's output does not.
    console_format("\r\nERROR CODE %d\r\n", code);
    console_write(error_messages[code]);
    show_cursor();
    machine_hold_screen();
    dos_exit(1);
}
