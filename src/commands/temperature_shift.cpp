/*
 * Drops days without a usable reading, then slides a window of six low and three high readings
 * over what remains. Positions in the loop count readings, not days; each kept reading carries its
 * day so that results can be given in days.
 */
#include "commands/temperature_shift.h"

#include <algorithm>
#include <cmath>

#include "month/temperature_scale.h"

namespace {

constexpr int low_readings = 6;
constexpr int high_readings = 3;
constexpr int third_rise = 20;  // hundredths above the coverline

struct Counted {
    int day;
    int value;
};

std::vector<Counted> counted_readings(const std::vector<Reading>& days)
{
    std::vector<Counted> counted;
    for (size_t day = 0; day < days.size(); day++) {
        const Reading& r = days[day];
        if (r && *r >= LOWEST_HUNDREDTHS && *r <= HIGHEST_HUNDREDTHS)
            counted.push_back({static_cast<int>(day), *r});
    }
    return counted;
}

bool is_shift(const std::vector<Counted>& c, size_t first_high, int coverline)
{
    // With a coverline of 3650, the readings 3651, 3655, 3670 make a shift; a third of 3669 does
    // not.
    return c[first_high].value > coverline && c[first_high + 1].value > coverline &&
           c[first_high + 2].value >= coverline + third_rise;
}

}  // namespace

std::vector<TemperatureShift> find_temperature_shifts(const std::vector<Reading>& days)
{
    std::vector<Counted> c = counted_readings(days);
    std::vector<TemperatureShift> shifts;
    // The bound keeps c[k + 2] inside the list for is_shift.
    for (size_t k = low_readings; k + high_readings <= c.size();) {
        auto six = c.begin() + static_cast<long>(k - low_readings);
        int coverline =
            std::max_element(six, six + low_readings, [](const Counted& a, const Counted& b) {
                return a.value < b.value;
            })->value;
        if (!is_shift(c, k, coverline)) {
            k++;
            continue;
        }
        // is_shift has already shown these three to be high. If the fall is at 12, the next six
        // are 12 to 17 and k becomes 18.
        size_t fall = k + high_readings;
        while (fall < c.size() && c[fall].value > coverline) fall++;
        shifts.push_back({six->day, c[k].day, c[fall - 1].day, coverline});
        // The next cycle's six readings start where this one fell back.
        k = fall + low_readings;
    }
    return shifts;
}

Reading reading_of(double temperature)
{
    double hundredths = std::round(temperature * 100);
    // Written as a negation so that NaN, for which each comparison is false, also gives no
    // reading; the limit keeps the cast within int.
    if (!(std::fabs(hundredths) < 1e6)) return std::nullopt;
    return static_cast<int>(hundredths);
}
