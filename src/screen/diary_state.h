// The diary's data: the month as records, today's date, the month file's
// name and the cursor over the 15-day window. The diary's core owns and changes
// it; the screen reads it to draw, and the field edit changes one field of
// the current day's record. The diary's core defines it (app/main.cpp); the
// operations over it are in app/diary.h.
#pragma once

#include <cstdint>

#include "month/month_format.h"

struct Today {
    int16_t year;  // full year
    uint8_t day;
    uint8_t month;
    bool operator==(const Today&) const = default;
};

constexpr int MONTH_PATH_CAPACITY = 4096;

// The month the diary opens first, as the command line chose it.
struct MonthOpening {
    bool named;                           // false: today's month
    Month month;                          // the month, when named
    char folder[MONTH_PATH_CAPACITY];     // the month files' folder; "" the current directory
    char file_path[MONTH_PATH_CAPACITY];  // the first month's file when given by path, else ""
    bool operator==(const MonthOpening&) const = default;
};

// The window of days on the text screen: day t on FIRST_DAY_ROW down to day
// t + 14 on LAST_DAY_ROW, t = current_day - (cursor_row - FIRST_DAY_ROW).
constexpr int16_t FIRST_DAY_ROW = 5;
constexpr int16_t LAST_DAY_ROW = 19;
constexpr int16_t VISIBLE_DAYS = LAST_DAY_ROW - FIRST_DAY_ROW + 1;
static_assert(VISIBLE_DAYS == 15);

// The month and the cursor; diary_reset_state puts it back as constructed
// here: day 1 on the first row, its temperature marked.
struct Diary {
    DayRecord month_records[MONTH_RECORDS];  // the only copy of the data; record i is day i + 1
    int16_t days_in_month;                   // 28..31
    Today today;           // read once at start-up; the title shows it whatever month is open
    MonthOpening opening;  // what the command line asked for
    Month month;           // the month that is open
    // The folder, then "nore" + (year - 1900) + two-digit month + ".dat"; or the file given.
    char month_file_path[MONTH_PATH_CAPACITY];
    bool notice_shown;          // a failed step's report stands on row 25 until the next key
    int16_t cursor_column = 0;  // 0 temperature, 1 SEX, 2 diary
    int16_t cursor_row = FIRST_DAY_ROW;  // text row FIRST_DAY_ROW..LAST_DAY_ROW
    int16_t current_day = 0;             // record index 0..days_in_month - 1
    bool operator==(const Diary&) const = default;
};
extern Diary diary;

// The table's columns: where each field starts on its text row and how many
// cells the highlight covers.
constexpr int16_t COLUMN_TEMPERATURE = 0, COLUMN_SEX = 1, COLUMN_DIARY = 2;
constexpr int16_t column_x[3] = {11, 17, 38};
constexpr int16_t column_width[3] = {5, 3, 42};
