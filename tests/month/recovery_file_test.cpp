// The recovery file's month to offer: the run's month whole while the month
// file is as the run found it, else the month file with only the days the
// run edited, and the days changed elsewhere named.
#include "month/recovery_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Builds small month images, hands them to month_to_offer and checks the month it writes and the
// mask of changed days it reports. An Image holds one month's records; edits_of packs the image
// the run began with and the one it left into a RecoveredEdits, while the month file as it stands
// now goes in separately. Bit day - 1 of the mask marks a day changed elsewhere.
constexpr Month december{2026, 12};

struct Image {
    DayRecord days[MONTH_RECORDS]{};
    // Days count from 1, so day 1 goes to days[0]. Returning *this lets edits chain, also on a
    // temporary copy: Image(base).diary(5, "x") leaves base as it was.
    Image& temperature(int day, const char* text)
    {
        std::strcpy(reinterpret_cast<char*>(days[day - 1].temperature_text), text);
        return *this;
    }
    Image& diary(int day, const char* text)
    {
        std::strcpy(reinterpret_cast<char*>(days[day - 1].diary_text), text);
        return *this;
    }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(days); }
};

RecoveredEdits edits_of(const Image& base, const Image& run, bool has_base = true)
{
    RecoveredEdits edits{};
    std::memcpy(edits.base, base.bytes(), MONTH_FILE_SIZE);
    std::memcpy(edits.image, run.bytes(), MONTH_FILE_SIZE);
    edits.has_base = has_base;
    return edits;
}

TEST(MonthToOffer, OnlyTheRunsOwnDaysOverAMonthFileChangedSince)
{
    Image base;
    base.temperature(1, "36.4").diary(3, "a");
    // Stamped before run is copied from base, so the two differ only by the edits below and not by
    // their dates.
    stamp_dates(base.days, december);
    Image run = base;
    run.temperature(1, "36.5").diary(2, "b");
    run.days[9].bar_end = 200;  // not a text: no edit of day 10
    struct Case {
        const char* name;
        Image now;
        bool now_is_new;
        bool has_base;
        Image offered;
        uint32_t changed;
    } cases[] = {
        {"the month file as the run found it", base, false, true, run, 0},
        {"day 5 changed elsewhere", Image(base).diary(5, "x"), false, true,
         Image(run).diary(5, "x"), 1u << 4},
        {"day 1 changed elsewhere and in the run: the run's", Image(base).temperature(1, "37.0"),
         false, true, Image(run).temperature(1, "36.5"), 1u << 0},
        {"bytes behind a text changed elsewhere: no change",
         [&] {
             // The diary text "a" of day 3 ends at byte 1, so byte 5 lies behind the terminator
             // and must not count as a change.
             Image i = base;
             i.days[2].diary_text[5] = 'z';
             return i;
         }(),
         false, true, run, 0},
        {"the first version, with no base", Image(base).diary(5, "x"), false, false, run, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t offer[MONTH_FILE_SIZE];
        // 99 is none of the expected masks, so a call that left changed unwritten would fail.
        uint32_t changed = 99;
        month_to_offer(edits_of(base, run, c.has_base), c.now.bytes(), c.now_is_new, december,
                       offer, &changed);
        EXPECT_EQ(changed, c.changed);
        if (c.changed == 0) {
            // Compares every byte, so day 10's bar_end of 200 has to come along here, unlike in
            // the merged month below.
            EXPECT_EQ(std::memcmp(offer, run.bytes(), MONTH_FILE_SIZE), 0)
                << "the run's month whole";
            continue;
        }
        const auto* days = reinterpret_cast<const DayRecord*>(offer);
        for (int i = 0; i < MONTH_RECORDS; i++) {
            SCOPED_TRACE(i + 1);
            // Only texts are compared: c.offered was copied from run and has 200 in day 10's
            // bar_end, where the merged month keeps 0.
            EXPECT_TRUE(same_day_texts(days[i], c.offered.days[i]));
        }
        EXPECT_EQ(days[9].bar_end, 0) << "the month file's day 10";
    }
}

// A month file emptied since the base: the offer is a new month, dated, with
// the run's days on it.
TEST(MonthToOffer, AnEmptiedMonthFileGivesANewMonthWithTheRunsDays)
{
    Image base, run;
    base.temperature(2, "36.4");
    stamp_dates(base.days, december);
    run = base;
    run.temperature(1, "36.5");
    // Zero bytes throughout, with no dates, so the dates checked at the end can't have come from
    // the month file.
    Image empty;
    uint8_t offer[MONTH_FILE_SIZE];
    uint32_t changed = 0;
    month_to_offer(edits_of(base, run), empty.bytes(), true, december, offer, &changed);
    // Day 2 had "36.4" in the base and is empty now, so bit 1 is set. Day 1 was empty in both, so
    // the run's edit there marks nothing.
    EXPECT_EQ(changed, 1u << 1);
    const auto* days = reinterpret_cast<const DayRecord*>(offer);
    EXPECT_STREQ(reinterpret_cast<const char*>(days[0].temperature_text), "36.5");
    EXPECT_STREQ(reinterpret_cast<const char*>(days[1].temperature_text), "");
    EXPECT_EQ(days[30].day, 31);
    EXPECT_EQ(days[30].month, 12);
}

}  // namespace
