// The temperature chart: the days of a run of months, their readings as one
// line, the shifts with their coverlines, the SEX marks and the diary texts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "month/month_format.h"
#include "tools/temperature_shift.h"

struct ChartDay {
    Month month;
    int day;                            // 1..31
    std::optional<double> temperature;  // as typed; outside 35.5..37.5 it is drawn at the edge
    std::string sex;                    // UTF-8
    std::string diary;                  // UTF-8
};

struct Chart {
    Month from, to;
    std::vector<ChartDay> days;            // every day from the first of `from` to the last of `to`
    std::vector<TemperatureShift> shifts;  // by indices into days
};

enum class ChartFormat { pdf, png, svg };

// The chart as A4 landscape pages of up to three months: a PDF of several
// pages, or one PNG or SVG image with the pages one below the other. False,
// with *error set, when the font is missing or fd takes no more.
bool draw_chart(const Chart& chart, int fd, ChartFormat format, std::string* error);
