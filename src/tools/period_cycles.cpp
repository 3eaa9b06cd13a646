/*
 * Splits a run of days into cycles by the gaps between period days, then looks up the temperature
 * shift that falls inside a given cycle. Days are indexes from 0 in both steps, and a cycle's next
 * is the first day after it.
 */
#include "tools/period_cycles.h"

namespace {

constexpr int days_without_before_a_start = 10;

}  // namespace

bool names_a_period(std::string_view text, const std::vector<std::string>& words)
{
    // An empty word would be found in every text.
    for (const std::string& word : words)
        if (!word.empty() && text.find(word) != std::string_view::npos) return true;
    return false;
}

std::vector<Cycle> find_cycles(const std::vector<bool>& period_days)
{
    std::vector<Cycle> cycles;
    // What came before the first day is unknown: as if a period day were
    // just before it, nothing starts until ten days without one are seen.
    int last_period_day = -1;
    for (int day = 0; day < static_cast<int>(period_days.size()); day++) {
        if (!period_days[static_cast<size_t>(day)]) continue;
        // With no earlier period day, day 9 gives 9 - (-1) = 10 and starts nothing; day 10 gives
        // 11 and does.
        if (day - last_period_day > days_without_before_a_start) {
            if (!cycles.empty()) cycles.back().next = day;
            cycles.push_back({day, std::nullopt});
        }
        last_period_day = day;
    }
    return cycles;
}

std::optional<HighPhase> high_phase_of(const Cycle& cycle,
                                       const std::vector<TemperatureShift>& shifts,
                                       const std::vector<Reading>& readings)
{
    int end = cycle.next ? *cycle.next : static_cast<int>(readings.size());
    for (const TemperatureShift& s : shifts) {
        if (s.first_high < cycle.first || s.first_high >= end) continue;
        int last = end - 1;
        // An open cycle ends at its last day with a reading.
        if (!cycle.next)
            while (last > s.first_high && !readings[static_cast<size_t>(last)]) last--;
        return HighPhase{s.first_high, last};
    }
    return std::nullopt;
}
