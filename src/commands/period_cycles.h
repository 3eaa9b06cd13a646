// Period days and cycles, read from the diary's own notes. The diary keeps no
// period field; its users write the period into the diary text (生理,
// 生理一日目, 月経), so a day whose text holds one of the period words is a
// period day. The first period day after at least ten days without one starts
// a cycle, which lasts to the day before the next cycle starts:
//
//   notes   生理 生理  .  生理  .   .  ...  .   生理  .  (>= 10 days without)
//   cycle    1    2    3   4    5   6  ... 28    1    2
//
// A gap of fewer than ten days in the notes (a day not written down) keeps
// the cycle; a period never written down is not seen. A cycle's high phase
// runs from the first high day of the first temperature shift in it to the
// day before the next cycle, or to the cycle's last reading while no next
// period is written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/temperature_shift.h"

// The words a diary text names a period with unless the user names others.
inline const std::vector<std::string> default_period_words = {"生理", "月経"};

// The words of a list as the user gives it: separated by commas (",", "、"
// or "，", as a Japanese input method types them), the spaces around each
// taken off, empty ones left out.
std::vector<std::string> period_words_of(std::string_view list);

// Whether the text holds one of the words (UTF-8, as typed).
bool names_a_period(std::string_view text, const std::vector<std::string>& words);

struct Cycle {
    int first;                // its first period day
    std::optional<int> next;  // the next cycle's first day; none while the days end first
    bool operator==(const Cycle&) const = default;
};

// The cycles in period_days[0..]. The ten days before a start must be among
// them: a period day among the first ten with none before it starts nothing,
// since its period may have begun earlier.
std::vector<Cycle> find_cycles(const std::vector<bool>& period_days);

// The cycle's last day: the day before the next cycle, or while none came
// its last reading (its first day when it has none).
int last_day_of(const Cycle& cycle, const std::vector<Reading>& readings);

struct HighPhase {
    int first, last;  // days; its length is last - first + 1
    bool operator==(const HighPhase&) const = default;
};

// The cycle's high phase, or none when no shift begins in it.
std::optional<HighPhase> high_phase_of(const Cycle& cycle,
                                       const std::vector<TemperatureShift>& shifts,
                                       const std::vector<Reading>& readings);
