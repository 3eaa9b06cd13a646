// The temperature shift by the "three over six" rule, a charting aid: the
// first day whose reading and the next two readings are above the highest of
// the six readings before it (the coverline), the third of them at least
// 0.2 degrees above it. Days without a reading, and readings outside the
// scale (month/temperature_scale.h), do not count: the rule looks at the
// readings that remain, in order.
//
//   37.0 |                 x  x  x  x
//   36.8 |              x
//   36.5 |- - - - - - - - - - - - - - - - coverline, the highest of the six
//   36.4 |  x  x     x  x
//   36.2 |        x
//        +--------------|------------> days
//           six readings | first high day
//
// After a shift the coverline holds over the rest of the cycle, until a
// reading falls to it or below; the next cycle's rule starts with that reading.
#pragma once

#include <optional>
#include <vector>

// A day's reading in hundredths of a degree (3645 for 36.45), or none.
using Reading = std::optional<int>;

struct TemperatureShift {
    int six_first;   // the day of the first of the six readings
    int first_high;  // the first high day: the shift is marked just before it
    int last_high;   // the last reading above the coverline before it falls back
    int coverline;   // hundredths: the highest of the six
    bool operator==(const TemperatureShift&) const = default;
};

// The shifts in days[0..], each given by its days' indices.
std::vector<TemperatureShift> find_temperature_shifts(const std::vector<Reading>& days);

// The reading a temperature stands for: hundredths, rounded (36.3 is 3630).
Reading reading_of(double temperature);
