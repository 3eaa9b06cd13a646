// The month file's names, months and dates, as the diary and the tools share them.
#include <gtest/gtest.h>

#include <cstring>

#include "month/month_format.h"

namespace {

TEST(MonthFileName, NamesEveryYearFrom1900To9999AndReadsThemBack)
{
    // The last two digits are the month and those before them the year less 1900, without padding:
    // 1900 gives 0 and 05, 2026 gives 126 and 11, 9999 gives 8099 and 12.
    struct Case {
        Month month;
        const char* name;
    } cases[] = {
        {{1900, 5}, "nore005.dat"},   {{1993, 5}, "nore9305.dat"},    {{1999, 12}, "nore9912.dat"},
        {{2000, 1}, "nore10001.dat"}, {{2026, 11}, "nore12611.dat"},  {{2099, 12}, "nore19912.dat"},
        {{2100, 2}, "nore20002.dat"}, {{9999, 12}, "nore809912.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(month_file_name(c.month), c.name);
        EXPECT_EQ(month_of_file_name(c.name), c.month);
        // Folders before the name play no part in reading the month.
        EXPECT_EQ(month_of_file_name(std::string("/some/folder/") + c.name), c.month);
    }
}

TEST(MonthFileName, OnlyTheExactFormNamesAMonth)
{
    // Near misses, each off in one way: months 13 and 00, a year padded to 09, no year digits at
    // all, wrong case, a letter among the digits, text or a slash after the name, and a year past
    // 9999.
    for (const char* name : {"nore9313.dat", "nore9300.dat", "nore0905.dat", "nore05.dat",
                             "nore9305.DAT", "Nore9305.dat", "nore93a5.dat", "nore9305.dat.tmp",
                             "nore.dat", "x/nore9305.dat/", "nore8100001.dat"})
        EXPECT_EQ(month_of_file_name(name), std::nullopt) << name;
}

// With a separator the month may have one digit. Without one all six digits are needed, so "20261"
// is refused while "2026-1" is read. Signs are refused too, though common number parsers would
// take "+026" as 26.
TEST(MonthArgument, AcceptsTheThreeUsualFormsOfARealMonth)
{
    struct Case {
        const char* text;
        std::optional<Month> month;
    } cases[] = {
        {"2026-11", Month{2026, 11}}, {"2026/11", Month{2026, 11}}, {"202611", Month{2026, 11}},
        {"2026-1", Month{2026, 1}},   {"1900-01", Month{1900, 1}},  {"9999-12", Month{9999, 12}},
        {"2026-13", std::nullopt},    {"2026-00", std::nullopt},    {"abc", std::nullopt},
        {"1899-12", std::nullopt},    {"26-11", std::nullopt},      {"2026-", std::nullopt},
        {"2026-011", std::nullopt},   {"20261", std::nullopt},      {"", std::nullopt},
        {"2026-1x", std::nullopt},    {"+026-11", std::nullopt},    {"2026--1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_month(c.text), c.month) << c.text;
}

TEST(MonthLength, GregorianFebruaryAtTheCenturies)
{
    // 1900 and 2100 divide by 100 but not by 400, so they have no leap day; 2000 has one. A month
    // outside 1 to 12 gives 30 instead of failing.
    struct Case {
        int year, month, days;
    } cases[] = {
        {1900, 2, 28}, {2000, 2, 29},  {2100, 2, 28}, {2024, 2, 29},  {2026, 2, 28},
        {2026, 4, 30}, {2026, 12, 31}, {2026, 0, 30}, {2026, 13, 30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(days_in_month_of(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST(MonthSteps, CrossYearEndsAndStopAtTheNamedYears)
{
    // The parentheses around Month{2027, 1} keep the macro from splitting its arguments at the
    // comma.
    EXPECT_EQ(next_month({2026, 12}), (Month{2027, 1}));
    EXPECT_EQ(previous_month({2027, 1}), (Month{2026, 12}));
    EXPECT_EQ(next_month({2026, 5}), (Month{2026, 6}));
    EXPECT_EQ(next_month({9999, 12}), std::nullopt);
    EXPECT_EQ(previous_month({1900, 1}), std::nullopt);
}

TEST(MonthDates, NewMonthStampsItsDaysAndReadsBackItsMonth)
{
    DayRecord records[MONTH_RECORDS] = {};
    // Text placed before the stamping shows that stamp_dates sets the dates and leaves the diary
    // text alone.
    std::strcpy(reinterpret_cast<char*>(records[3].diary_text), "kept");
    stamp_dates(records, {2100, 2});
    // Index 27 is day 28, and the year is held less 1900, so 2100 reads as 200.
    EXPECT_EQ(records[27].year, 200);
    EXPECT_EQ(records[27].day, 28);
    EXPECT_EQ(records[28].day, 0) << "2100 is no leap year";
    EXPECT_STREQ(reinterpret_cast<const char*>(records[3].diary_text), "kept");
    EXPECT_EQ(month_of_records(records), (Month{2100, 2}));

    // One impossible month in the first record is enough for the whole set to name no month.
    records[0].month = 13;
    EXPECT_EQ(month_of_records(records), std::nullopt);
    // Zeroed records have month 0, so they are not taken for a month of 1900 although their year
    // is 0.
    DayRecord empty[MONTH_RECORDS] = {};
    EXPECT_EQ(month_of_records(empty), std::nullopt);
}

TEST(MonthDates, ARecordDateIsValidOnlyOnARealDay)
{
    DayRecord r{};
    // 124 stands for 2024, a leap year; 125 below makes the same 29 February invalid.
    r.year = 124, r.month = 2, r.day = 29;
    EXPECT_TRUE(record_has_valid_date(r));
    r.year = 125;
    EXPECT_FALSE(record_has_valid_date(r));
    // Day 1 suits every real month, so only the month can be refused here, and only the year in
    // the next case.
    r.month = 0, r.day = 1;
    EXPECT_FALSE(record_has_valid_date(r));
    r.year = -1, r.month = 1;
    EXPECT_FALSE(record_has_valid_date(r));
}

}  // namespace
