// The month file's format, shared by the diary and every tool that reads or
// writes month files: one file a calendar month, a raw image of 31 records of
// 56 bytes (1736 bytes, no header), named "nore" + (year - 1900) + the month
// in two digits + ".dat" (nore9305.dat is May 1993, nore12612.dat December
// 2026). Nothing else in the program parses a month file or its name.
//
//   record i (day i + 1) at offset 56 * i, integers little-endian:
//
//     0  year (year - 1900)   2  month   3  day
//     4  temperature_text[6] 10  sex_text[3]   13  diary_text[41]
//    54  bar_end (the graph x where the day's bar ends: month/temperature_scale.h)
//
// Texts are zero-terminated Shift JIS; bytes after a terminator mean nothing.
#pragma once

#include <bit>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct DayRecord {
    int16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t temperature_text[6];
    uint8_t sex_text[3];
    uint8_t diary_text[41];
    int16_t bar_end;
    bool operator==(const DayRecord&) const = default;
};
static_assert(sizeof(DayRecord) == 56);
static_assert(std::endian::native == std::endian::little, "the month file is a raw image");

constexpr int MONTH_RECORDS = 31;
constexpr int MONTH_FILE_SIZE = MONTH_RECORDS * static_cast<int>(sizeof(DayRecord));
static_assert(MONTH_FILE_SIZE == 1736);

// The longest text each field holds, its terminator not counted.
constexpr int TEMPERATURE_TEXT_MAX = sizeof(DayRecord::temperature_text) - 1;
constexpr int SEX_TEXT_MAX = sizeof(DayRecord::sex_text) - 1;
constexpr int DIARY_TEXT_MAX = sizeof(DayRecord::diary_text) - 1;

// A calendar month. The years a month file can be named for run from 1900
// (year field 0) to 9999.
struct Month {
    int year;   // full year
    int month;  // 1..12
    auto operator<=>(const Month&) const = default;
};
constexpr int FIRST_YEAR = 1900;
constexpr int LAST_YEAR = 9999;

bool is_valid_month(Month m);
bool is_leap_year(int year);
// Days of the month in the Gregorian calendar; 30 for a month number outside 1..12.
int days_in_month_of(int year, int month);
// The month after and before; they stay within FIRST_YEAR..LAST_YEAR, so
// stepping past either end gives nullopt.
std::optional<Month> next_month(Month m);
std::optional<Month> previous_month(Month m);

// "nore12612.dat" for 2026-12.
std::string month_file_name(Month m);
// The month a file name (its last path component) stands for, when it has
// exactly the form month_file_name gives.
std::optional<Month> month_of_file_name(std::string_view path);
// A month as people write it: 2026-11, 2026/11 or 202611.
std::optional<Month> parse_month(std::string_view text);
// "2026-11".
std::string month_label(Month m);

// The month the records are dated with: day 1's record names a valid month
// and day 1, as every month the diary creates does.
std::optional<Month> month_of_records(const DayRecord* records);
// A new month's records: days 1..n get their dates, nothing else is touched.
void stamp_dates(DayRecord* records, Month m);
// True when the record's date is a real day of a valid month.
bool record_has_valid_date(const DayRecord& r);
// True when the two records hold the same texts as the diary shows them:
// each field up to its terminator or its end, bytes behind it not counted.
// Touches nothing but the records, so a signal handler may call it.
bool same_day_texts(const DayRecord& a, const DayRecord& b);
