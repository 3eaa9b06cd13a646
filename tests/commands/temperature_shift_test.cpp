// The three-over-six rule on runs of daily readings.
#include <gtest/gtest.h>

#include "commands/temperature_shift.h"

// Feeds hand-made months to the shift search and compares the whole returned list, so an extra
// shift fails as surely as a missing one. Short months pass through days(), a longer series is
// built in place, and the last test covers the conversion from degrees. On a failure googletest
// finds this PrintTo by argument-dependent lookup, so it must stay outside the unnamed namespace.
void PrintTo(const TemperatureShift& s, std::ostream* out)
{
    *out << "{six from day " << s.six_first << ", high from " << s.first_high << " to "
         << s.last_high << ", coverline " << s.coverline << "}";
}

namespace {

constexpr Reading none = std::nullopt;

// Readings in hundredths; 0 stands for a day without a reading.
std::vector<Reading> days(std::initializer_list<int> values)
{
    std::vector<Reading> out;
    // A 0 still takes a place in the list, so the expected day numbers count the gaps too.
    for (int v : values) out.push_back(v == 0 ? none : Reading(v));
    return out;
}

TEST(TemperatureShift, ThreeOverSix)
{
    // Expected days count from 0. In the plain shift, days 0 to 5 peak at 3630, which becomes the
    // coverline; days 6 and 7 lie above it, and day 8 at 3652 reaches the 3650 needed.
    struct Case {
        const char* name;
        std::vector<Reading> days;
        std::vector<TemperatureShift> shifts;
    } cases[] = {
        {"flat month",
         days({3630, 3630, 3631, 3629, 3630, 3630, 3632, 3630, 3631, 3630, 3630}),
         {}},
        {"plain shift: day 6 is the first high day, the high phase runs to the end",
         days({3620, 3625, 3630, 3622, 3628, 3624, 3640, 3645, 3652, 3660}),
         {{0, 6, 9, 3630}}},
        {"a gap among the six: days without a reading do not count",
         days({3620, 3625, 0, 0, 3630, 3622, 3628, 3624, 3640, 3645, 3650}),
         {{0, 8, 10, 3630}}},
        {"a gap among the three high days",
         days({3620, 3625, 3630, 3622, 3628, 3624, 3640, 0, 3645, 0, 3650}),
         {{0, 6, 10, 3630}}},
        {"borderline: the third exactly 0.2 above counts",
         days({3620, 3625, 3630, 3622, 3628, 3624, 3631, 3631, 3650}),
         {{0, 6, 8, 3630}}},
        {"just short: the third 0.19 above does not",
         days({3620, 3625, 3630, 3622, 3628, 3624, 3631, 3631, 3649}),
         {}},
        {"the first two only equal to the coverline are not above it",
         days({3620, 3625, 3630, 3622, 3628, 3624, 3630, 3640, 3660}),
         {}},
        {"a false rise of two days, then the real shift over the new six",
         days({3620, 3625, 3630, 3622, 3628, 3624, 3645, 3650, 3625, 3626, 3627, 3628, 3629, 3630,
               3660, 3665, 3670}),
         {{8, 14, 16, 3630}}},
        {"readings outside 35.5..37.5 do not count, neither among the six nor the three",
         days({3620, 3800, 3625, 3630, 3622, 3628, 3524, 3624, 3640, 3900, 3645, 3650}),
         {{0, 8, 11, 3630}}},
        {"fewer than six readings before a rise give no shift",
         days({3620, 3625, 3630, 3622, 3628, 3660, 3665, 3670}),
         {}},
    };
    for (const Case& c : cases) EXPECT_EQ(find_temperature_shifts(c.days), c.shifts) << c.name;
}

// Three months of 28-day cycles: low 36.20..36.35, high from day 14 at 36.65+.
TEST(TemperatureShift, TwoShiftsInThreeMonthsEachWithItsOwnCoverline)
{
    std::vector<Reading> three_months;
    const int low[] = {3620, 3628, 3625, 3635, 3622, 3630, 3627,
                       3624, 3626, 3629, 3623, 3631, 3628, 3621};
    const int high[] = {3665, 3670, 3680, 3675, 3672, 3678, 3681,
                        3674, 3670, 3676, 3679, 3668, 3662, 3660};
    for (int cycle = 0; cycle < 2; cycle++) {
        // Day 28 at 36.25 ends the first high phase, though day 29 at 36.33 is above the coverline
        // of 36.31 again.
        for (int v : low) three_months.push_back(v + 5 * cycle);
        for (int v : high) three_months.push_back(v);
    }
    // These readings span only 0.15, less than the 0.2 the third high day needs, so the last low
    // phase adds no shift.
    for (int day = 0; day < 20; day++) three_months.push_back(low[day % 14]);
    ASSERT_EQ(three_months.size(), 76u);

    std::vector<TemperatureShift> expected = {
        {8, 14, 27, 3631},   // the six are days 8..13, the highest 36.31 on day 11
        {36, 42, 55, 3636},  // the second cycle's low phase ran 0.05 warmer
    };
    EXPECT_EQ(find_temperature_shifts(three_months), expected);
}

TEST(TemperatureShift, ReadingsAreRoundedToHundredths)
{
    EXPECT_EQ(reading_of(36.3), 3630);  // 36.3 * 100 is just below 3630 in double
    EXPECT_EQ(reading_of(36.45), 3645);
    EXPECT_EQ(reading_of(37.5), 3750);
    // Negative input is scaled like the rest; the 35.5 to 37.5 limits belong to the search.
    EXPECT_EQ(reading_of(-1.0), -100);
}

}  // namespace
