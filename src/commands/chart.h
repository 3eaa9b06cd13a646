// The temperature chart: the days of a run of months, their readings as one
// line broken where a day has none, the shifts with their coverlines, the
// period days and cycles the diary texts give, the SEX marks and the diary
// texts.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands/output_file.h"
#include "commands/period_cycles.h"
#include "commands/temperature_shift.h"
#include "month/month_format.h"

struct ChartDay {
    Month month;
    int day;                            // 1..31
    std::optional<double> temperature;  // as typed; outside the scale it is drawn at the edge
    std::string sex;                    // UTF-8
    std::string diary;                  // UTF-8
};

struct ChartCycle {
    Cycle days;  // by indices into Chart::days
    int last;    // the day before the next cycle, or its last reading while none came
    std::optional<HighPhase> high;
};

// Indices into days below 0 count back into days_before from its end: a
// shift or a cycle may begin in the month before the chart's first.
struct Chart {
    Month from, to;
    std::vector<ChartDay> days_before;     // the month before `from`, read with the chart's days
    std::vector<ChartDay> days;            // every day from the first of `from` to the last of `to`
    std::vector<TemperatureShift> shifts;  // by indices into days
    std::vector<bool> period;              // for each of days: its diary text names a period
    std::vector<ChartCycle> cycles;
    std::vector<std::string> period_words;  // what the period days were read by

    const ChartDay& day(int index) const;
};

// Reads the shifts, the period days and the cycles from the days (and the
// days before them) into the chart.
void read_shifts_and_cycles(Chart* chart, const std::vector<std::string>& period_words);

enum class ChartFormat { pdf, png, svg };

// The chart as A4 landscape pages of up to three months each, followed by a
// page of the diary texts that did not fit under them: a PDF of several
// pages, or one SVG image with the pages one below the other. False, with
// *error set, when the font is missing or fd takes no more.
bool draw_chart(const Chart& chart, int fd, ChartFormat format, std::string* error);

// Where each page of a PNG chart goes, in order: page number of pages, and
// what writes that page's PNG to a descriptor. False, with *error set, stops
// the chart there.
using PageOutput =
    std::function<bool(int number, int pages, const OutputFill& fill, std::string* error)>;
// The chart as one PNG image a page, each drawn and handed to output before
// the next; false with *error set when the font is missing or output fails.
bool draw_png_pages(const Chart& chart, const PageOutput& output, std::string* error);
