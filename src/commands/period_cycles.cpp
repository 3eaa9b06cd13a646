/*
 * Turns diary text into period days, period days into cycles, and cycles plus temperature readings
 * into high phases. Days are indices counted from 0, and period_days, the readings and the shifts
 * must share that numbering for the results to fit together. A cycle stores just its start and the
 * start of the next; its last day is worked out on demand.
 */
#include "commands/period_cycles.h"

#include <algorithm>

namespace {

constexpr int days_without_before_a_start = 10;

// Two of these take several bytes in UTF-8, so they are searched for as strings and their own size
// is skipped.
constexpr std::string_view word_separators[] = {",", "、", "，"};

std::string_view without_spaces(std::string_view word)
{
    size_t first = word.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return word.substr(first, word.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::vector<std::string> period_words_of(std::string_view list)
{
    std::vector<std::string> words;
    while (!list.empty()) {
        size_t end = list.size(), separator = 0;
        // Keeps the earliest separator of the three. When none is left, end stays at the list's
        // size and the rest is the last word.
        for (std::string_view s : word_separators)
            if (size_t at = list.find(s); at < end) end = at, separator = s.size();
        if (std::string_view word = without_spaces(list.substr(0, end)); !word.empty())
            words.emplace_back(word);
        list.remove_prefix(std::min(list.size(), end + separator));
    }
    return words;
}

bool names_a_period(std::string_view text, const std::vector<std::string>& words)
{
    // An empty word would be found in every text, so it is skipped.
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
        // With the last period day at 4, day 14 is 10 away and stays in the cycle; day 15 is 11
        // away, with ten free days between, and starts one. From the initial -1, day 10 is the
        // earliest possible start.
        if (day - last_period_day > days_without_before_a_start) {
            if (!cycles.empty()) cycles.back().next = day;
            cycles.push_back({day, std::nullopt});
        }
        last_period_day = day;
    }
    return cycles;
}

int last_day_of(const Cycle& cycle, const std::vector<Reading>& readings)
{
    if (cycle.next) return *cycle.next - 1;
    int last = static_cast<int>(readings.size()) - 1;
    while (last > cycle.first && !readings[static_cast<size_t>(last)]) last--;
    return last;
}

std::optional<HighPhase> high_phase_of(const Cycle& cycle,
                                       const std::vector<TemperatureShift>& shifts,
                                       const std::vector<Reading>& readings)
{
    int end = cycle.next ? *cycle.next : static_cast<int>(readings.size());
    // find_temperature_shifts returns shifts in day order, so the first match is the cycle's
    // earliest; end itself already belongs to the next cycle.
    for (const TemperatureShift& s : shifts)
        if (s.first_high >= cycle.first && s.first_high < end)
            return HighPhase{s.first_high, last_day_of(cycle, readings)};
    return std::nullopt;
}
