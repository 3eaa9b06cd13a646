// Where the chart's parts lie on its page, in points (1/72 inch) from the
// page's top left corner: A4 landscape, one page for up to three months.
//
//   +---------------------------------------------------------------+
//   | title                                                   1 / 2 |
//   |      2026年10月            2026年11月            2026年12月    |
//   | 37.5 +--------------------+---------------------+-----------+ |
//   |      |      temperatures, grid every 0.05 and 0.1            | |
//   | 35.5 +--------------------+---------------------+-----------+ |
//   |       1 2 3 ...             day numbers                       |
//   | SEX     1       2           the SEX texts                     |
//   | 10/03 diary text      10/25 ...          (four columns)       |
//   | a note on the coverline                                       |
//   +---------------------------------------------------------------+
#pragma once

namespace chart_layout {

constexpr double page_width = 841.89;  // A4, 297 x 210 mm
constexpr double page_height = 595.28;
constexpr double margin = 28;

constexpr int months_per_page = 3;
constexpr int day_slots = 92;  // the longest three months; every page has the same scale

constexpr double plot_left = 64;
constexpr double plot_right = page_width - margin;
constexpr double plot_top = 62;
constexpr double plot_bottom = 322;
constexpr double day_width = (plot_right - plot_left) / day_slots;

constexpr double lowest = 35.5;   // at plot_bottom
constexpr double highest = 37.5;  // at plot_top

// The centre of the slot-th day of the page, and its left edge.
constexpr double day_centre(int slot) { return plot_left + (slot + 0.5) * day_width; }
constexpr double day_left(int slot) { return plot_left + slot * day_width; }
constexpr double temperature_y(double t)
{
    return plot_bottom - (t - lowest) / (highest - lowest) * (plot_bottom - plot_top);
}

constexpr double day_numbers_top = plot_bottom + 2;
constexpr double sex_row_top = plot_bottom + 12;
constexpr double list_top = plot_bottom + 30;
constexpr int list_columns = 4;
constexpr int list_rows = 23;  // 92 entries, one a day at most
constexpr double list_line = 8.6;
constexpr double note_top = page_height - margin - 4;

// The PNG's pixels per point: 96 dots per inch.
constexpr double png_scale = 96.0 / 72.0;

}  // namespace chart_layout
