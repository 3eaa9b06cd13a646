// What the chart reads from its days: the shifts by the three-over-six rule
// and the cycles by the period words, both over the month before the chart
// and the chart's own days, so that one begun just before its first day is
// found whole.
#include <cassert>
#include <vector>

#include "commands/chart.h"

namespace {

std::vector<const ChartDay*> all_days(const Chart& chart)
{
    std::vector<const ChartDay*> days;
    for (const ChartDay& d : chart.days_before) days.push_back(&d);
    for (const ChartDay& d : chart.days) days.push_back(&d);
    return days;
}

std::vector<Reading> readings_of(const std::vector<const ChartDay*>& days)
{
    std::vector<Reading> readings;
    for (const ChartDay* d : days)
        readings.push_back(d->temperature ? reading_of(*d->temperature) : std::nullopt);
    return readings;
}

// From indices into days_before and days to indices into days; what ended
// before the first day goes.
void count_from_the_first_day(Chart* chart)
{
    int before = static_cast<int>(chart->days_before.size());
    std::erase_if(chart->shifts, [&](const TemperatureShift& s) { return s.last_high < before; });
    std::erase_if(chart->cycles,
                  [&](const ChartCycle& c) { return c.days.next && *c.days.next <= before; });
    for (TemperatureShift& s : chart->shifts) {
        s.six_first -= before;
        s.first_high -= before;
        s.last_high -= before;
    }
    for (ChartCycle& c : chart->cycles) {
        c.days.first -= before;
        if (c.days.next) *c.days.next -= before;
        c.last -= before;
        if (c.high) c.high->first -= before, c.high->last -= before;
    }
    chart->period.erase(chart->period.begin(), chart->period.begin() + before);
}

}  // namespace

const ChartDay& Chart::day(int index) const
{
    if (index >= 0) return days.at(static_cast<size_t>(index));
    assert(-index <= static_cast<int>(days_before.size()));
    return days_before[days_before.size() - static_cast<size_t>(-index)];
}

void read_shifts_and_cycles(Chart* chart, const std::vector<std::string>& period_words)
{
    std::vector<const ChartDay*> days = all_days(*chart);
    std::vector<Reading> readings = readings_of(days);
    chart->shifts = find_temperature_shifts(readings);
    chart->period.clear();
    for (const ChartDay* d : days) chart->period.push_back(names_a_period(d->diary, period_words));
    chart->period_words = period_words;
    chart->cycles.clear();
    for (const Cycle& c : find_cycles(chart->period))
        chart->cycles.push_back(
            {c, last_day_of(c, readings), high_phase_of(c, chart->shifts, readings)});
    count_from_the_first_day(chart);
}
