// The cycle rule on runs of days marked by the diary's notes, and the high
// phase each cycle gets from the shift rule.
#include <gtest/gtest.h>

#include "commands/period_cycles.h"

// Lets a failed comparison show the days instead of raw bytes. GoogleTest finds a PrintTo through
// the namespace of its argument's type, so these two stand outside the unnamed namespace below.
void PrintTo(const Cycle& c, std::ostream* out)
{
    *out << "{from day " << c.first << " to ";
    // An empty next means no later cycle has begun; otherwise next is the first day of the
    // following cycle and no longer part of this one.
    if (c.next)
        *out << "day " << *c.next;
    else
        *out << "the end";
    *out << "}";
}

// Here last belongs to the phase, unlike next in a cycle: a cycle with next 18 gives a phase whose
// last is 17.
void PrintTo(const HighPhase& h, std::ostream* out)
{
    *out << "{high from day " << h.first << " to " << h.last << "}";
}

namespace {

constexpr std::nullopt_t open = std::nullopt;

// One character a day: P a period day, anything else a day without.
std::vector<bool> notes(std::string_view days)
{
    // The index in the result is the day number, counted from 0, which is how the tables below
    // give their days.
    std::vector<bool> out;
    for (char c : days) out.push_back(c == 'P');
    return out;
}

// In the row with exactly ten days without, the period days are 10 and 11, days 12 to 21 are
// without, and day 22 starts a cycle. With one day fewer, the period day 21 still belongs to the
// cycle from day 10. Days before the first note are unknown and don't count as days without, so
// the earliest possible start is day 10.
TEST(PeriodCycles, TheFirstPeriodDayAfterTenDaysWithoutStartsACycle)
{
    struct Case {
        const char* name;
        std::vector<bool> days;
        std::vector<Cycle> cycles;
    } cases[] = {
        {"no period written at all", notes("...................................."), {}},
        {"a run of period days is one cycle, from its first day",
         notes("..........PPPPP................"),
         {{10, open}}},
        {"a gap in the notes within the period keeps the cycle",
         notes("..........PP.PP.P.............."),
         {{10, open}}},
        {"nine days without are not enough for a new cycle",
         notes("..........PP.........P........."),
         {{10, open}}},
        {"ten days without are", notes("..........PP..........P........"), {{10, 22}, {22, open}}},
        {"two cycles in one month",
         notes("..........PPP...........PPPP..."),
         {{10, 24}, {24, open}}},
        {"three cycles, the middle one ended by the third",
         notes("..........PPPP........................PPPPP...................PPPP.."),
         {{10, 38}, {38, 62}, {62, open}}},
        {"a period among the first ten days may have begun before them: no start",
         notes("..PPP......................PPPP...."),
         {{27, open}}},
        {"nor on the very first day", notes("PPPP.........................PP..."), {{29, open}}},
        {"a start on the tenth day has its ten days before it", notes("..........P"), {{10, open}}},
        {"the ninth has not", notes(".........P"), {}},
    };
    // The lists are compared whole, so a cycle too many fails as well as a wrong day.
    for (const Case& c : cases) EXPECT_EQ(find_cycles(c.days), c.cycles) << c.name;
}

TEST(PeriodCycles, ADiaryTextNamesAPeriodWhenItHoldsOneOfTheWords)
{
    struct Case {
        const char* text;
        bool period;
    } cases[] = {
        {"生理", true},         {"生理一日目", true},      {"月経2日目、腹痛", true},
        {"今日から生理", true}, {"体温が上がった", false}, {"", false},
        {"生", false},
    };
    // A word may stand anywhere in the text, but has to be there in full: the first character of
    // 生理 alone is not enough.
    for (const Case& c : cases)
        EXPECT_EQ(names_a_period(c.text, default_period_words), c.period) << c.text;
    // A list given by the caller takes the place of the default words and isn't added to them, so
    // 生理 no longer matches, nor does it with an empty list.
    std::vector<std::string> mine = {"出血", "M"};
    EXPECT_TRUE(names_a_period("少し出血", mine));
    EXPECT_TRUE(names_a_period("M2", mine));
    EXPECT_FALSE(names_a_period("生理", mine));
    EXPECT_FALSE(names_a_period("生理", {}));
    // Every text contains the empty string, so a plain search for this word would turn each day
    // into a period day.
    EXPECT_FALSE(names_a_period("生理", {""})) << "an empty word names nothing";
}

TEST(PeriodCycles, TheUsersWordsAreSeparatedByCommasOfEitherScript)
{
    using Words = std::vector<std::string>;
    EXPECT_EQ(period_words_of("生理,月経"), (Words{"生理", "月経"}));
    EXPECT_EQ(period_words_of("生理、月経，出血"), (Words{"生理", "月経", "出血"}));
    // Spaces around a word are cut off and empty pieces dropped, so stray commas leave no empty
    // word in the list.
    EXPECT_EQ(period_words_of(" 生理 , M ,,"), (Words{"生理", "M"}));
    // In UTF-8, 一 (E4 B8 80) shares the byte 80 with the separator 、 (E3 80 81). Splitting at
    // single bytes would cut this word apart; the separator has to match as a whole character.
    EXPECT_EQ(period_words_of("生理一日目"), (Words{"生理一日目"}));
    EXPECT_EQ(period_words_of(""), Words{});
    EXPECT_EQ(period_words_of("、"), Words{});
}

// Readings in hundredths; 0 stands for a day without a reading.
std::vector<Reading> readings(std::initializer_list<int> values)
{
    std::vector<Reading> out;
    for (int v : values) out.push_back(v == 0 ? std::nullopt : Reading(v));
    return out;
}

TEST(PeriodCycles, TheHighPhaseRunsFromTheShiftToTheDayBeforeTheNextPeriodOrTheLastReading)
{
    // Twenty days; the shift's first high day is day 9 (its days only matter).
    std::vector<Reading> twenty =
        readings({3620, 3625, 3630, 3622, 3628, 3624, 3627, 3626, 3623, 3670,
                  3675, 3680, 3672, 3678, 3676, 3674, 3671, 0,    0,    0});
    // Written by hand, so the test doesn't depend on how shifts are found. Day 16 is also the last
    // day with a reading; days 17 to 19 have none.
    std::vector<TemperatureShift> shift = {{3, 9, 16, 3630}};
    struct Case {
        const char* name;
        Cycle cycle;
        std::vector<TemperatureShift> shifts;
        std::optional<HighPhase> high;
    } cases[] = {
        {"to the day before the next period, past the last high reading",
         {0, 18},
         shift,
         {{9, 17}}},
        {"no next period: to the last reading, not to the days after it",
         {0, open},
         shift,
         {{9, 16}}},
        {"no shift in the cycle", {0, 18}, {}, std::nullopt},
        {"the shift began before the cycle", {10, open}, shift, std::nullopt},
        {"the shift begins in the next cycle", {0, 9}, shift, std::nullopt},
    };
    // A shift counts when its first high day is in the cycle: day 9 is too early for a cycle from
    // day 10, and too late for one whose next begins on day 9.
    for (const Case& c : cases)
        EXPECT_EQ(high_phase_of(c.cycle, c.shifts, twenty), c.high) << c.name;

    // The first shift in a cycle counts, not a second after a fall.
    std::vector<TemperatureShift> two = {{3, 9, 12, 3630}, {10, 16, 16, 3660}};
    // Both shifts begin within days 0 to 17. The phase starts with the earlier one and still runs
    // to day 17, past that shift's own end on day 12.
    EXPECT_EQ(high_phase_of({0, 18}, two, twenty), (HighPhase{9, 17}));
}

}  // namespace
