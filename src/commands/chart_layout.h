// Where the chart's parts lie on its page, in points (1/72 inch) from the
// page's top left corner: A4 landscape, one page for up to three months,
// sizes for a print on paper (nothing under 7 pt).
//
//   +---------------------------------------------------------------+
//   | title                                                   1 / 2 |
//   |      2026年10月            2026年11月            2026年12月    |
//   | 37.5 +--------------------+---------------------+-----------+ |
//   |      |      temperatures, grid every 0.05 and 0.1            | |
//   | 35.5 +--------------------+---------------------+-----------+ |
//   |         1 2 3 ...          day numbers                        |
//   | 月経    ● ● ●               period days from the diary texts   |
//   | 周期日  1 2 3 ...           cycle days                         |
//   | SEX       1       2        the SEX texts                      |
//   | 周期 10/01〜10/29 29日 高温期 14日   ...  (three columns)       |
//   | 10/03 diary text      10/25 ...          (four columns)       |
//   | legend of the lines                                           |
//   | a note on what the chart's readings are                       |
//   +---------------------------------------------------------------+
//
// Diary texts that do not fit under the chart go on a page of their own
// after it, in the same columns from plot_top down.
#pragma once

#include "month/temperature_scale.h"

namespace chart_layout {

constexpr double page_width = 841.89;  // A4, 297 x 210 mm
constexpr double page_height = 595.28;
constexpr double margin = 24;

constexpr int months_per_page = 3;
constexpr int day_slots = 92;  // the longest three months; every page has the same scale

constexpr double plot_left = 54;
constexpr double plot_right = page_width - margin;
constexpr double plot_top = 52;
constexpr double plot_bottom = 290;  // 0.1 degree is 11.9 pt
constexpr double day_width = (plot_right - plot_left) / day_slots;

constexpr double lowest = LOWEST_TEMPERATURE;    // at plot_bottom
constexpr double highest = HIGHEST_TEMPERATURE;  // at plot_top

// The centre of the slot-th day of the page, and its left edge.
constexpr double day_centre(int slot) { return plot_left + (slot + 0.5) * day_width; }
constexpr double day_left(int slot) { return plot_left + slot * day_width; }
constexpr double temperature_y(double t)
{
    return plot_bottom - (t - lowest) / (highest - lowest) * (plot_bottom - plot_top);
}

constexpr double title_size = 13;
constexpr double axis_label_size = 8;  // the scale, the month names, the page number
constexpr double row_text_size = 7;    // day numbers, period marks, cycle days, SEX
constexpr double text_size = 7.5;      // cycles, diary texts
constexpr double note_size = 7;

// One row a day under the plot, each with its name left of the plot.
constexpr double row_height = 9.5;
constexpr double day_numbers_top = plot_bottom + 1.5;
constexpr double period_row_top = day_numbers_top + row_height;
constexpr double cycle_row_top = period_row_top + row_height;
constexpr double sex_row_top = cycle_row_top + row_height;
constexpr double rows_bottom = sex_row_top + row_height;
constexpr double period_mark_radius = 2.6;

// The cycles and then the diary texts, in columns across the page.
constexpr int cycle_columns = 3;
constexpr double cycle_column_width = (page_width - 2 * margin) / cycle_columns;
constexpr int list_columns = 4;
constexpr double list_column_width = (page_width - 2 * margin) / list_columns;
constexpr double list_line = 9.2;
constexpr double date_width = 28;  // "10/03" before each text
constexpr double cycles_top = rows_bottom + 5;
constexpr double list_gap = 5;  // between the cycles and the texts
constexpr double legend_top = page_height - margin - 21;
constexpr double note_top = page_height - margin - 9;
constexpr double list_bottom = legend_top - 3;

// How many lines of the list fit from top to list_bottom.
constexpr int list_rows_from(double top)
{
    return static_cast<int>((list_bottom - top) / list_line);
}
// A page of texts alone holds all a chart page's days may have.
static_assert(list_columns * list_rows_from(plot_top) >= day_slots);

// The lines' dash patterns, so that they tell apart in black and white too:
// month boundaries are solid.
constexpr double coverline_dashes[] = {5, 2.5};
constexpr double shift_dashes[] = {2, 2};

// The PNG's pixels per point: 96 dots per inch.
constexpr double png_scale = 96.0 / 72.0;

}  // namespace chart_layout
