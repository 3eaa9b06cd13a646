// The chart drawn with cairo, its Japanese laid out by Pango in IPAex Gothic.
// One code path draws a page; only the surface differs: a PDF page each, or
// one PNG or SVG image holding the pages one below the other.
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "i18n/i18n.h"
#include "tools/chart.h"
#include "tools/chart_layout.h"
#include "tools/output_file.h"

namespace {

using namespace chart_layout;

// Used both to load the font for Pango and to check in font_is_there that it is installed, so the
// check and the drawing ask for the same family.
constexpr char font_family[] = "IPAexGothic";
constexpr char font_package[] = "fonts-ipaexfont-gothic";

// Each component runs from 0 to 1, as cairo_set_source_rgb takes it.
struct Colour {
    double r, g, b;
};
constexpr Colour ink = {0, 0, 0};
constexpr Colour fine_grid = {0.86, 0.86, 0.86};   // every 0.05 degree
constexpr Colour tenth_grid = {0.62, 0.62, 0.62};  // every 0.1 degree
constexpr Colour half_grid = {0.35, 0.35, 0.35};   // 36.0, 36.5, 37.0
constexpr Colour day_grid = {0.93, 0.93, 0.93};    // between days
constexpr Colour month_boundary = {0.1, 0.1, 0.1};
constexpr Colour temperature_line = {0.0, 0.27, 0.8};
constexpr Colour shift_mark = {0.85, 0.1, 0.1};
constexpr Colour quiet_text = {0.3, 0.3, 0.3};

enum class Align { left, centre, right };

// What the drawing functions share. The struct frees nothing itself: draw_chart creates all three
// and releases them after the last page. text() changes the size held in font on every call, so no
// caller may count on the size left from an earlier one.
struct Painter {
    cairo_t* cr;
    PangoContext* context;
    PangoFontDescription* font;
};

void set_colour(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// Leaves its colour and width set on cr, so code that strokes or fills by itself afterwards has to
// set its own.
void line(cairo_t* cr, double x1, double y1, double x2, double y2, double width, Colour c)
{
    set_colour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
}

// Text with its top at y; x is its left edge, centre or right edge. A width
// above 0 ends a longer text with an ellipsis.
void text(Painter& p, double x, double y, const std::string& s, double size, Align align,
          Colour c = ink, double width = 0)
{
    PangoLayout* layout = pango_layout_new(p.context);
    // Pango counts in 1/1024 of a unit, so 6.5 points become 6656 here, and the measured width is
    // divided by PANGO_SCALE again below.
    pango_font_description_set_absolute_size(p.font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, p.font);
    if (width > 0) {
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    pango_layout_set_text(layout, s.data(), static_cast<int>(s.size()));
    int w, h;
    // The width is known only once font, limit and text are all set; centring and right alignment
    // need it, so the measuring comes after them.
    pango_layout_get_size(layout, &w, &h);
    double left = x;
    if (align == Align::centre) left -= w / 2.0 / PANGO_SCALE;
    if (align == Align::right) left -= static_cast<double>(w) / PANGO_SCALE;
    set_colour(p.cr, c);
    cairo_move_to(p.cr, left, y);
    pango_cairo_show_layout(p.cr, layout);
    g_object_unref(layout);
}

std::string month_title(Month m)
{
    // Two 32-bit ints take at most 11 characters each and the two kanji 3 bytes each, so 29 bytes
    // with the NUL are enough.
    char title[32];
    std::snprintf(title, sizeof title, "%d年%d月", m.year, m.month);
    return title;
}

// The days of one page: days[first .. first + count - 1].
struct Page {
    // number counts from 1; first is an index into chart.days, and a day's slot on the page is its
    // index less first.
    int number, pages;
    int first, count;
};

void draw_grid(Painter& p)
{
    cairo_t* cr = p.cr;
    // Counts in hundredths of a degree, so the modulo tests are exact and no rounding error adds
    // up from step to step. 3650 gets the half-degree colour, 3660 the tenth, 3665 the fine one;
    // only the multiples of 10 get the thicker line and a label.
    for (int h = 3550; h <= 3750; h += 5) {
        double y = temperature_y(h / 100.0);
        Colour c = h % 50 == 0 ? half_grid : h % 10 == 0 ? tenth_grid : fine_grid;
        line(cr, plot_left, y, plot_right, y, h % 10 == 0 ? 0.5 : 0.3, c);
        if (h % 10 == 0) {
            char label[8];
            std::snprintf(label, sizeof label, "%.1f", h / 100.0);
            text(p, plot_left - 4, y - 3.6, label, 6.5, Align::right);
        }
    }
    text(p, plot_left - 4, plot_top - 16, "℃", 7, Align::right);
}

void draw_days(Painter& p, const Chart& chart, const Page& page)
{
    cairo_t* cr = p.cr;
    for (int slot = 0; slot < page.count; slot++) {
        const ChartDay& d = chart.days[static_cast<size_t>(page.first + slot)];
        double x = day_left(slot);
        // The left edge of slot 0 is the plot's own frame, so neither kind of line is drawn there.
        // A month boundary reaches above the plot to the month's title and below it through the
        // SEX row, while a day line stays inside the plot.
        if (d.day == 1 && slot > 0) {
            line(cr, x, plot_top - 14, x, sex_row_top + 10, 1.2, month_boundary);
        } else if (slot > 0) {
            line(cr, x, plot_top, x, plot_bottom, 0.3, day_grid);
        }
        if (d.day == 1 || slot == 0)
            text(p, x + 2, plot_top - 14, month_title(d.month), 8, Align::left);
        text(p, day_centre(slot), day_numbers_top, std::to_string(d.day), 4.8, Align::centre);
        if (!d.sex.empty()) text(p, day_centre(slot), sex_row_top, d.sex, 6, Align::centre);
    }
    text(p, plot_left - 4, sex_row_top, "SEX", 6, Align::right);
    // The frame comes after the grid and the day lines, so it covers their ends.
    cairo_set_line_width(cr, 0.8);
    set_colour(cr, ink);
    cairo_rectangle(cr, plot_left, plot_top, plot_right - plot_left, plot_bottom - plot_top);
    cairo_stroke(cr);
}

// A reading outside the scale sits on the edge, with an arrow pointing out.
void draw_edge_arrow(cairo_t* cr, double x, double y, bool up)
{
    // y grows downwards, so an arrow pointing up has its tip at the smaller y: for a reading
    // clamped to plot_top at 62, the tip is at 57 and the base at 61.
    double tip = up ? y - 5 : y + 5;
    double base = up ? y - 1 : y + 1;
    cairo_move_to(cr, x, tip);
    cairo_line_to(cr, x - 2.2, base);
    cairo_line_to(cr, x + 2.2, base);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Two passes: the line through the readings first, then a dot on each, so that the dots lie over
// the line. A day without a reading adds no point, and the line runs straight from the reading
// before it to the one after. Each page starts its own line.
void draw_temperatures(Painter& p, const Chart& chart, const Page& page)
{
    cairo_t* cr = p.cr;
    set_colour(cr, temperature_line);
    cairo_set_line_width(cr, 1.1);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    bool started = false;
    for (int slot = 0; slot < page.count; slot++) {
        const ChartDay& d = chart.days[static_cast<size_t>(page.first + slot)];
        if (!d.temperature) continue;
        // A higher temperature has a smaller y, so plot_top is the lower bound. 38.0 would lie at
        // 322 - 1.25 * 260 = -3 and is drawn at 62.
        double y = std::clamp(temperature_y(*d.temperature), plot_top, plot_bottom);
        if (started)
            cairo_line_to(cr, day_centre(slot), y);
        else
            cairo_move_to(cr, day_centre(slot), y);
        started = true;
    }
    cairo_stroke(cr);
    for (int slot = 0; slot < page.count; slot++) {
        const ChartDay& d = chart.days[static_cast<size_t>(page.first + slot)];
        if (!d.temperature) continue;
        double t = *d.temperature;
        double y = std::clamp(temperature_y(t), plot_top, plot_bottom);
        // The stroke above and each fill empty the path; otherwise cairo_arc would join its circle
        // to the last point with a line. The colour is still the one set at the start.
        cairo_arc(cr, day_centre(slot), y, 1.7, 0, 2 * G_PI);
        cairo_fill(cr);
        if (t < lowest || t > highest) draw_edge_arrow(cr, day_centre(slot), y, t > highest);
    }
}

void draw_shifts(Painter& p, const Chart& chart, const Page& page)
{
    cairo_t* cr = p.cr;
    cairo_save(cr);
    // The clip reaches 12 points above the plot because a label stands 9 points above its
    // coverline: at 37.5 the line is at 62 and the label at 53, still inside.
    cairo_rectangle(cr, plot_left, plot_top - 12, plot_right - plot_left,
                    plot_bottom - plot_top + 12);
    cairo_clip(cr);
    for (const TemperatureShift& s : chart.shifts) {
        // The shift's day indices become slots of this page and may fall outside it. With
        // page.first 92, a shift from day 88 to day 96 has start -4 and end 4: it overlaps the
        // page, its coverline starts at plot_left and ends at the right edge of slot 4. The label
        // is repeated on each page the shift touches, the upright line only where first_high lies.
        int start = s.six_first - page.first, high = s.first_high - page.first;
        int end = s.last_high - page.first;
        if (end < 0 || start >= page.count) continue;
        double y = temperature_y(s.coverline / 100.0);
        double left = std::max(day_left(start), plot_left);
        line(cr, left, y, std::min(day_left(end + 1), plot_right), y, 1.2, shift_mark);
        if (high >= 0 && high < page.count)
            line(cr, day_left(high), plot_top, day_left(high), plot_bottom, 1.2, shift_mark);
        char label[48];
        std::snprintf(label, sizeof label, "カバーライン %.2f", s.coverline / 100.0);
        text(p, left + 1, y - 9, label, 6, Align::left, shift_mark);
    }
    cairo_restore(cr);
}

void draw_diary_list(Painter& p, const Chart& chart, const Page& page)
{
    // (813.89 - 28) / 4, about 196 points a column.
    constexpr double column_width = (plot_right - margin) / list_columns;
    int entry = 0;
    for (int slot = 0; slot < page.count && entry < list_columns * list_rows; slot++) {
        const ChartDay& d = chart.days[static_cast<size_t>(page.first + slot)];
        if (d.diary.empty()) continue;
        // Entries fill a column from top to bottom before the next one starts: entry 22 is the
        // last row of the first column, entry 23 the first row of the second. Days without a text
        // take no row.
        double x = margin + (entry / list_rows) * column_width;
        double y = list_top + (entry % list_rows) * list_line;
        char date[16];
        std::snprintf(date, sizeof date, "%d/%02d", d.month.month, d.day);
        text(p, x, y, date, 6.5, Align::left, quiet_text);
        // The text starts 24 points in, after the date, and its width leaves 4 points free before
        // the next column.
        text(p, x + 24, y, d.diary, 6.5, Align::left, ink, column_width - 28);
        entry++;
    }
}

void draw_page(Painter& p, const Chart& chart, const Page& page)
{
    cairo_t* cr = p.cr;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    std::string title = "基礎体温表　" + month_title(chart.from);
    if (chart.to != chart.from) title += "〜" + month_title(chart.to);
    text(p, margin, margin - 8, title, 13, Align::left);
    if (page.pages > 1) {
        std::string number = std::to_string(page.number) + " / " + std::to_string(page.pages);
        text(p, plot_right, margin - 4, number, 8, Align::right);
    }
    // Later parts cover earlier ones: the grid lies at the bottom, the coverlines over it, and the
    // temperature line and its dots on top of both.
    draw_grid(p);
    draw_days(p, chart, page);
    draw_shifts(p, chart, page);
    draw_temperatures(p, chart, page);
    draw_diary_list(p, chart, page);
    text(p, margin, note_top,
         "カバーラインと高温期の始まり（3 over "
         "6）は記録を読むための目安です。避妊の方法ではありません。",
         6, Align::left, quiet_text);
}

// Cuts the days into pages at month starts, so a month is never split. For October to January, the
// 1st of January is index 92 with three month starts before it, which gives a page of days 0 to 91
// and then one of 31 days. No days give no pages.
std::vector<Page> paginate(const Chart& chart)
{
    std::vector<Page> pages;
    int first = 0;
    // i runs one past the last day so that the end of the list closes the last page, even one with
    // fewer than three months.
    for (size_t i = 1; i <= chart.days.size(); i++) {
        bool page_ends = i == chart.days.size();
        if (!page_ends && chart.days[i].day == 1) {
            int months = 0;
            for (size_t k = static_cast<size_t>(first); k < i; k++)
                months += chart.days[k].day == 1;
            page_ends = months == months_per_page;
        }
        if (page_ends) {
            pages.push_back({0, 0, first, static_cast<int>(i) - first});
            first = static_cast<int>(i);
        }
    }
    // The total is known only after the cutting, so the numbers are filled in here.
    for (size_t i = 0; i < pages.size(); i++) {
        pages[i].number = static_cast<int>(i + 1);
        pages[i].pages = static_cast<int>(pages.size());
    }
    return pages;
}

// True when fontconfig, which Pango draws with, has the chart's font itself
// and not a stand-in. A family has a name in each language it was given:
// under a Japanese locale fontconfig puts IPAexゴシック first, so any of the
// names counts.
bool font_is_there()
{
    const auto* wanted_family = reinterpret_cast<const FcChar8*>(font_family);
    FcPattern* wanted = FcPatternCreate();
    FcPatternAddString(wanted, FC_FAMILY, wanted_family);
    // fontconfig expects both substitutions to be done on a pattern before it is matched.
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    // The match is the nearest font, not necessarily the wanted one, which is why its names are
    // compared below.
    FcPattern* match = FcFontMatch(nullptr, wanted, &result);
    bool same = false;
    FcChar8* family = nullptr;
    // Asking for a name past the last one returns something other than FcResultMatch and ends the
    // loop. family points into match, so it must not be used once match is destroyed.
    for (int i = 0;
         match && !same && FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; i++)
        same = FcStrCmpIgnoreCase(family, wanted_family) == 0;
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(wanted);
    return same;
}

// Where cairo's bytes go: the output's descriptor, its first failure kept.
struct Stream {
    int fd;
    int error = 0;
};

// cairo calls this with each piece of output. After a first failure nothing more is written and
// every later call reports the error again; errno is kept because cairo passes on only its own
// status.
cairo_status_t write_to_stream(void* closure, const unsigned char* data, unsigned int length)
{
    auto* stream = static_cast<Stream*>(closure);
    if (stream->error == 0 && !write_all(stream->fd, {reinterpret_cast<const char*>(data), length}))
        stream->error = errno;
    return stream->error == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// The surface keeps the stream pointer and may write through it until it is finished, so the
// stream must outlive it. For a PDF the height is that of one page and cairo_show_page adds the
// others.
cairo_surface_t* create_surface(Stream* stream, ChartFormat format, size_t pages)
{
    double height = page_height * static_cast<double>(pages);
    switch (format) {
    case ChartFormat::pdf:
        return cairo_pdf_surface_create_for_stream(write_to_stream, stream, page_width,
                                                   page_height);
    case ChartFormat::svg:
        return cairo_svg_surface_create_for_stream(write_to_stream, stream, page_width, height);
    case ChartFormat::png:
        // The 0.5 rounds to whole pixels: 841.89 points are 1122.52 pixels, which gives 1123.
        return cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                          static_cast<int>(page_width * png_scale + 0.5),
                                          static_cast<int>(height * png_scale + 0.5));
    }
    return nullptr;
}

}  // namespace

bool draw_chart(const Chart& chart, int fd, ChartFormat format, std::string* error)
{
    // Checked before a surface exists, so nothing has reached fd when the font is missing.
    if (!font_is_there()) {
        *error = formatted(_("the font %s is missing (Debian's %s)"), font_family, font_package);
        return false;
    }
    std::vector<Page> pages = paginate(chart);
    Stream stream{fd};
    cairo_surface_t* surface = create_surface(&stream, format, pages.size());
    if (format == ChartFormat::pdf) {
        std::string title = "基礎体温表 " + month_label(chart.from) + " – " + month_label(chart.to);
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "diary98");
    }
    cairo_t* cr = cairo_create(surface);
    Painter p{cr, pango_cairo_create_context(cr), pango_font_description_from_string(font_family)};
    // Font sizes in points, the unit the pages are drawn in.
    pango_cairo_context_set_resolution(p.context, 72);
    // With this scale the drawing functions work in points for a PNG too.
    if (format == ChartFormat::png) cairo_scale(cr, png_scale, png_scale);
    for (size_t i = 0; i < pages.size(); i++) {
        cairo_save(cr);
        if (format != ChartFormat::pdf)
            cairo_translate(cr, 0, page_height * static_cast<double>(i));
        // Pango keeps its own copy of the transformation and has to be told after cr's has
        // changed.
        pango_cairo_update_context(cr, p.context);
        draw_page(p, chart, pages[i]);
        cairo_restore(cr);
        if (format == ChartFormat::pdf) cairo_show_page(cr);
    }
    pango_font_description_free(p.font);
    g_object_unref(p.context);
    cairo_destroy(cr);
    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    // An image surface writes nothing by itself, and its pixels must be read before it is
    // finished.
    if (format == ChartFormat::png)
        status = cairo_surface_write_to_png_stream(surface, write_to_stream, &stream);
    // Finishing writes out what a PDF or SVG surface still holds, so a full disk may show only
    // now; the status is therefore read after it, and only if the PNG has not failed already.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        *error = formatted(_("the chart cannot be written: %s"),
                           stream.error != 0 ? std::strerror(stream.error)
                                             : cairo_status_to_string(status));
    return status == CAIRO_STATUS_SUCCESS;
}
