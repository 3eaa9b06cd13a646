// The days changed elsewhere, as the unsaved-edits question lists them on
// row 25 after "他で変更された日：" (18 cells from column 4): runs of days
// joined, the longest list within the row.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/diary.h"

namespace {

uint32_t days(std::initializer_list<int> list)
{
    uint32_t set = 0;
    for (int day : list) set |= 1u << (day - 1);
    return set;
}

TEST(DayList, RunsOfDaysAreJoinedAndTheLongestListFitsTheRow)
{
    uint32_t every_other = 0;
    for (int day = 1; day <= 31; day += 2) every_other |= 1u << (day - 1);
    struct Case {
        uint32_t days;
        const char* list;
    } cases[] = {
        {days({5}), "5"},
        {days({5, 6}), "5-6"},
        {days({1, 2, 3, 5, 12, 13}), "1-3,5,12-13"},
        {days({31}), "31"},
        {0xFFFFFFFFu >> 1, "1-31"},
        {every_other, "1,3,5,7,9,11,13,15,17,19,21,23,25,27,29,31"},
    };
    for (const Case& c : cases) {
        char list[DAY_LIST_SIZE];
        format_day_list(c.days, list, sizeof list);
        EXPECT_STREQ(list, c.list);
        EXPECT_LE(3 + 18 + std::strlen(list), 80u) << "within row 25";
    }
}

}  // namespace
