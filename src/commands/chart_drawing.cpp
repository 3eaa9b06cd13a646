// The chart drawn with cairo, its Japanese laid out by Pango in IPAex Gothic.
// One code path draws a page; only the surface differs: a PDF page each, an
// SVG image holding the pages one below the other, or a PNG image a page.
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commands/chart.h"
#include "commands/chart_layout.h"
#include "commands/output_file.h"
#include "i18n/i18n.h"

namespace {

using namespace chart_layout;

constexpr char font_family[] = "IPAexGothic";
constexpr char font_package[] = "fonts-ipaexfont-gothic";

struct Colour {
    double r, g, b;
};
constexpr Colour ink = {0, 0, 0};
constexpr Colour paper = {1, 1, 1};
constexpr Colour fine_grid = {0.86, 0.86, 0.86};   // every 0.05 degree
constexpr Colour tenth_grid = {0.62, 0.62, 0.62};  // every 0.1 degree
constexpr Colour half_grid = {0.35, 0.35, 0.35};   // 36.0, 36.5, 37.0
constexpr Colour day_grid = {0.93, 0.93, 0.93};    // between days
constexpr Colour month_boundary = {0.1, 0.1, 0.1};
constexpr Colour temperature_line = {0.0, 0.27, 0.8};
constexpr Colour shift_mark = {0.85, 0.1, 0.1};
constexpr Colour period_mark = {0.7, 0.05, 0.15};  // dark enough to print grey
constexpr Colour quiet_text = {0.3, 0.3, 0.3};

enum class Align { left, centre, right };

struct Painter {
    cairo_t* cr;
    PangoContext* context;
    PangoFontDescription* font;
};

void set_colour(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// A dash pattern, or none for a solid line.
struct Dashes {
    const double* lengths = nullptr;
    int count = 0;
};
template <size_t N> constexpr Dashes dashes(const double (&lengths)[N])
{
    return {lengths, static_cast<int>(N)};
}

void line(cairo_t* cr, double x1, double y1, double x2, double y2, double width, Colour c,
          Dashes d = {})
{
    set_colour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_dash(cr, d.lengths, d.count, 0);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
}

PangoLayout* layout_of(Painter& p, const std::string& s, double size)
{
    PangoLayout* layout = pango_layout_new(p.context);
    pango_font_description_set_absolute_size(p.font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, p.font);
    pango_layout_set_text(layout, s.data(), static_cast<int>(s.size()));
    return layout;
}

double width_of(PangoLayout* layout)
{
    int w, h;
    pango_layout_get_size(layout, &w, &h);
    return static_cast<double>(w) / PANGO_SCALE;
}

// Text with its top at y; x is its left edge, centre or right edge. A width
// above 0 ends a longer text with an ellipsis. Gives the width drawn.
double text(Painter& p, double x, double y, const std::string& s, double size, Align align,
            Colour c = ink, double width = 0)
{
    PangoLayout* layout = layout_of(p, s, size);
    if (width > 0) {
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    double w = width_of(layout);
    double left = align == Align::centre ? x - w / 2 : align == Align::right ? x - w : x;
    set_colour(p.cr, c);
    cairo_move_to(p.cr, left, y);
    pango_cairo_show_layout(p.cr, layout);
    g_object_unref(layout);
    return w;
}

// A text centred on x in a day's slot, narrowed to fit it rather than made
// smaller: "28" and "100" stay the row's size.
void text_in_slot(Painter& p, double x, double y, const std::string& s, Colour c = ink)
{
    PangoLayout* layout = layout_of(p, s, row_text_size);
    double w = width_of(layout), room = day_width - 0.8;
    double narrowing = std::min(1.0, room / w);
    cairo_save(p.cr);
    cairo_translate(p.cr, x, y);
    cairo_scale(p.cr, narrowing, 1);
    set_colour(p.cr, c);
    cairo_move_to(p.cr, -w / 2, 0);
    pango_cairo_show_layout(p.cr, layout);
    cairo_restore(p.cr);
    g_object_unref(layout);
}

std::string month_title(Month m)
{
    char title[32];
    std::snprintf(title, sizeof title, "%d年%d月", m.year, m.month);
    return title;
}

// "10/03", as the diary texts are dated.
std::string date_of(const ChartDay& d)
{
    char date[16];
    std::snprintf(date, sizeof date, "%d/%02d", d.month.month, d.day);
    return date;
}

// One page: the days it charts (none on a page of texts alone), the cycles
// it lists and the days whose texts it lists.
struct Page {
    int number = 0, pages = 0;
    int first = 0, count = 0;
    std::vector<size_t> cycles;  // into chart.cycles
    std::vector<int> texts;      // into chart.days
};

int end_of(const Chart& chart, const ChartCycle& c)
{
    return c.days.next ? *c.days.next : static_cast<int>(chart.days.size());
}

double list_top_under(const Page& page)
{
    size_t rows = (page.cycles.size() + cycle_columns - 1) / cycle_columns;
    return cycles_top + static_cast<double>(rows) * list_line + (rows > 0 ? list_gap : 0);
}

void draw_grid(Painter& p)
{
    cairo_t* cr = p.cr;
    for (int h = LOWEST_HUNDREDTHS; h <= HIGHEST_HUNDREDTHS; h += 5) {
        double y = temperature_y(h / 100.0);
        Colour c = h % 50 == 0 ? half_grid : h % 10 == 0 ? tenth_grid : fine_grid;
        line(cr, plot_left, y, plot_right, y, h % 10 == 0 ? 0.5 : 0.3, c);
        if (h % 10 == 0) {
            char label[8];
            std::snprintf(label, sizeof label, "%.1f", h / 100.0);
            text(p, plot_left - 4, y - axis_label_size / 2, label, axis_label_size, Align::right);
        }
    }
    text(p, plot_left - 4, plot_top - 18, "℃", axis_label_size, Align::right);
}

constexpr struct {
    double top;
    const char* name;
} row_names[] = {{period_row_top, "月経"}, {cycle_row_top, "周期日"}, {sex_row_top, "SEX"}};

void draw_days(Painter& p, const Chart& chart, const Page& page)
{
    cairo_t* cr = p.cr;
    for (int slot = 0; slot < page.count; slot++) {
        const ChartDay& d = chart.days[static_cast<size_t>(page.first + slot)];
        double x = day_left(slot);
        if (d.day == 1 && slot > 0) {
            line(cr, x, plot_top - 14, x, rows_bottom, 1.2, month_boundary);
        } else if (slot > 0) {
            line(cr, x, plot_top, x, rows_bottom, 0.3, day_grid);
        }
        if (d.day == 1 || slot == 0)
            text(p, x + 2, plot_top - 13, month_title(d.month), axis_label_size, Align::left);
        text_in_slot(p, day_centre(slot), day_numbers_top, std::to_string(d.day));
        if (!d.sex.empty()) text_in_slot(p, day_centre(slot), sex_row_top, d.sex);
    }
    for (const auto& row : row_names)
        text(p, plot_left - 4, row.top, row.name, row_text_size, Align::right);
    cairo_set_line_width(cr, 0.8);
    set_colour(cr, ink);
    cairo_rectangle(cr, plot_left, plot_top, plot_right - plot_left, plot_bottom - plot_top);
    cairo_stroke(cr);
}

void draw_period_mark(cairo_t* cr, double x, double top)
{
    set_colour(cr, period_mark);
    cairo_new_path(cr);  // a text leaves its start as the current point
    cairo_arc(cr, x, top + row_height / 2 - 0.5, period_mark_radius, 0, 2 * G_PI);
    cairo_fill(cr);
}

// The period days' marks and the number of each day in its cycle, as far
// as the cycle is known: to its last reading while no next period came.
void draw_periods(Painter& p, const Chart& chart, const Page& page)
{
    auto cycle = chart.cycles.begin();
    for (int slot = 0; slot < page.count; slot++) {
        int day = page.first + slot;
        if (chart.period[static_cast<size_t>(day)])
            draw_period_mark(p.cr, day_centre(slot), period_row_top);
        while (cycle != chart.cycles.end() && end_of(chart, *cycle) <= day) cycle++;
        if (cycle != chart.cycles.end() && cycle->days.first <= day && day <= cycle->last)
            text_in_slot(p, day_centre(slot), cycle_row_top,
                         std::to_string(day - cycle->days.first + 1));
    }
}

// A reading outside the scale sits on the edge, with an arrow pointing out.
void draw_edge_arrow(cairo_t* cr, double x, double y, bool up)
{
    double tip = up ? y - 5 : y + 5;
    double base = up ? y - 1 : y + 1;
    cairo_move_to(cr, x, tip);
    cairo_line_to(cr, x - 2.2, base);
    cairo_line_to(cr, x + 2.2, base);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// The readings as a line that breaks at a day without one, a dot on each.
void draw_temperatures(Painter& p, const Chart& chart, const Page& page)
{
    cairo_t* cr = p.cr;
    set_colour(cr, temperature_line);
    cairo_set_line_width(cr, 1.1);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    bool after_a_reading = false;
    for (int slot = 0; slot < page.count; slot++) {
        const ChartDay& d = chart.days[static_cast<size_t>(page.first + slot)];
        if (!d.temperature) {
            after_a_reading = false;
            continue;
        }
        double y = std::clamp(temperature_y(*d.temperature), plot_top, plot_bottom);
        if (after_a_reading)
            cairo_line_to(cr, day_centre(slot), y);
        else
            cairo_move_to(cr, day_centre(slot), y);
        after_a_reading = true;
    }
    cairo_stroke(cr);
    for (int slot = 0; slot < page.count; slot++) {
        const ChartDay& d = chart.days[static_cast<size_t>(page.first + slot)];
        if (!d.temperature) continue;
        double t = *d.temperature;
        double y = std::clamp(temperature_y(t), plot_top, plot_bottom);
        cairo_arc(cr, day_centre(slot), y, 1.7, 0, 2 * G_PI);
        cairo_fill(cr);
        if (t < lowest || t > highest) draw_edge_arrow(cr, day_centre(slot), y, t > highest);
    }
}

void draw_shifts(Painter& p, const Chart& chart, const Page& page)
{
    cairo_t* cr = p.cr;
    cairo_save(cr);
    cairo_rectangle(cr, plot_left, plot_top - 12, plot_right - plot_left,
                    plot_bottom - plot_top + 12);
    cairo_clip(cr);
    for (const TemperatureShift& s : chart.shifts) {
        int start = s.six_first - page.first, high = s.first_high - page.first;
        int end = s.last_high - page.first;
        if (end < 0 || start >= page.count) continue;
        double y = temperature_y(s.coverline / 100.0);
        double left = std::max(day_left(start), plot_left);
        line(cr, left, y, std::min(day_left(end + 1), plot_right), y, 1.2, shift_mark,
             dashes(coverline_dashes));
        if (high >= 0 && high < page.count)
            line(cr, day_left(high), plot_top, day_left(high), plot_bottom, 1.2, shift_mark,
                 dashes(shift_dashes));
        char label[48];
        std::snprintf(label, sizeof label, "カバーライン %.2f", s.coverline / 100.0);
        text(p, left + 1, y - 9.5, label, row_text_size, Align::left, shift_mark);
    }
    cairo_restore(cr);
}

// "周期 10/01〜10/29　29日　高温期 14日"; while no next period is written
// the days are counted to the last reading: "34日目（12/31）まで".
std::string cycle_entry(const Chart& chart, const ChartCycle& c)
{
    std::string entry = "周期 " + date_of(chart.day(c.days.first)) + "〜";
    std::string days = std::to_string(c.last - c.days.first + 1);
    if (c.days.next)
        entry += date_of(chart.day(c.last)) + "　" + days + "日";
    else
        entry += "　" + days + "日目（" + date_of(chart.day(c.last)) + "）まで";
    if (!c.high) return entry + "　3 over 6 の上昇なし";
    std::string high = std::to_string(c.high->last - c.high->first + 1);
    return entry + "　高温期 " + high + (c.days.next ? "日" : "日目まで");
}

// Entries in columns across the page from top, each column read top to
// bottom, the columns as even as the room below allows.
template <typename Draw> void in_columns(size_t entries, double top, const Draw& draw)
{
    size_t room = static_cast<size_t>(std::max(1, list_rows_from(top)));
    size_t rows = std::min(room, (entries + list_columns - 1) / list_columns);
    for (size_t i = 0; i < entries; i++)
        draw(i, margin + static_cast<double>(i / rows) * list_column_width,
             top + static_cast<double>(i % rows) * list_line);
}

void draw_cycles(Painter& p, const Chart& chart, const Page& page)
{
    // Row by row: the cycles read left to right, in the order they came.
    for (size_t i = 0; i < page.cycles.size(); i++) {
        double x = margin + static_cast<double>(i % cycle_columns) * cycle_column_width;
        double y = cycles_top + static_cast<double>(i / cycle_columns) * list_line;
        text(p, x, y, cycle_entry(chart, chart.cycles[page.cycles[i]]), text_size, Align::left, ink,
             cycle_column_width - 4);
    }
}

void draw_texts(Painter& p, const Chart& chart, const Page& page, double top)
{
    in_columns(page.texts.size(), top, [&](size_t i, double x, double y) {
        const ChartDay& d = chart.days[static_cast<size_t>(page.texts[i])];
        text(p, x, y, date_of(d), text_size, Align::left, quiet_text);
        text(p, x + date_width, y, d.diary, text_size, Align::left, ink,
             list_column_width - date_width - 4);
    });
}

std::string quoted_words(const std::vector<std::string>& words)
{
    std::string quoted;
    for (const std::string& w : words) quoted += "「" + w + "」";
    return quoted;
}

// A sample of each line and mark with its name, then what they are read
// from and what they are not.
void draw_foot(Painter& p, const Chart& chart)
{
    cairo_t* cr = p.cr;
    constexpr double sample_width = 18, after_sample = 4, between = 16;
    double x = margin, y = legend_top + note_size / 2 + 0.5;
    auto name = [&](const std::string& s) {
        x += sample_width + after_sample;
        x += text(p, x, legend_top, s, note_size, Align::left, ink, plot_right - x) + between;
    };
    auto sample = [&](Colour c, Dashes d) { line(cr, x, y, x + sample_width, y, 1.2, c, d); };
    sample(temperature_line, {});
    cairo_arc(cr, x + sample_width / 2, y, 1.7, 0, 2 * G_PI);
    cairo_fill(cr);
    name("体温（記録のない日は線を切る）");
    sample(month_boundary, {});
    name("月の境");
    sample(shift_mark, dashes(coverline_dashes));
    name("カバーライン");
    sample(shift_mark, dashes(shift_dashes));
    name("高温期の始まり（3 over 6）");
    draw_period_mark(cr, x + sample_width / 2, legend_top - 1);
    name(chart.period_words.empty()
             ? std::string("月経（読む言葉なし）")
             : "月経：日記に" + quoted_words(chart.period_words) + "とある日");
    text(p, margin, note_top,
         "月経と周期は日記の文から読んだもの、カバーラインと高温期の始まり（3 over "
         "6）は記録を読むための目安です。避妊の方法ではありません。",
         note_size, Align::left, quiet_text);
}

void draw_heading(Painter& p, const Chart& chart, const Page& page, const char* after)
{
    std::string title = "基礎体温表　" + month_title(chart.from);
    if (chart.to != chart.from) title += "〜" + month_title(chart.to);
    text(p, margin, margin - 8, title + after, title_size, Align::left);
    if (page.pages > 1) {
        std::string number = std::to_string(page.number) + " / " + std::to_string(page.pages);
        text(p, plot_right, margin - 4, number, axis_label_size, Align::right);
    }
}

void draw_page(Painter& p, const Chart& chart, const Page& page)
{
    set_colour(p.cr, paper);
    cairo_paint(p.cr);
    if (page.count == 0) {
        draw_heading(p, chart, page, "　日記（前の頁の続き）");
        draw_texts(p, chart, page, plot_top);
        return;
    }
    draw_heading(p, chart, page, "");
    draw_grid(p);
    draw_days(p, chart, page);
    draw_periods(p, chart, page);
    draw_shifts(p, chart, page);
    draw_temperatures(p, chart, page);
    draw_cycles(p, chart, page);
    draw_texts(p, chart, page, list_top_under(page));
    draw_foot(p, chart);
}

// The first day and the number of days of each page's three months.
std::vector<std::pair<int, int>> three_month_runs(const Chart& chart)
{
    std::vector<std::pair<int, int>> runs;
    int first = 0, months = 1;
    for (size_t i = 1; i <= chart.days.size(); i++) {
        bool month_begins = i < chart.days.size() && chart.days[i].day == 1;
        if (i == chart.days.size() || (month_begins && months == months_per_page)) {
            runs.emplace_back(first, static_cast<int>(i) - first);
            first = static_cast<int>(i);
            months = 0;
        }
        months += month_begins;
    }
    return runs;
}

// A chart page and, when its days hold more texts than fit under it, a page
// of the others.
void add_pages(const Chart& chart, int first, int count, std::vector<Page>* pages)
{
    Page page;
    page.first = first;
    page.count = count;
    for (size_t c = 0; c < chart.cycles.size(); c++)
        if (chart.cycles[c].days.first < first + count && end_of(chart, chart.cycles[c]) > first)
            page.cycles.push_back(c);
    std::vector<int> texts;
    for (int day = first; day < first + count; day++)
        if (!chart.days[static_cast<size_t>(day)].diary.empty()) texts.push_back(day);
    size_t fit =
        static_cast<size_t>(list_columns * std::max(0, list_rows_from(list_top_under(page))));
    auto rest = texts.begin() + static_cast<long>(std::min(fit, texts.size()));
    page.texts.assign(texts.begin(), rest);
    pages->push_back(page);
    if (rest == texts.end()) return;
    Page more;
    more.first = first;
    more.texts.assign(rest, texts.end());
    pages->push_back(more);
}

std::vector<Page> paginate(const Chart& chart)
{
    std::vector<Page> pages;
    for (auto [first, count] : three_month_runs(chart)) add_pages(chart, first, count, &pages);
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
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, wanted, &result);
    bool same = false;
    FcChar8* family = nullptr;
    for (int i = 0;
         match && !same && FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; i++)
        same = FcStrCmpIgnoreCase(family, wanted_family) == 0;
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(wanted);
    return same;
}

bool font_is_missing(std::string* error)
{
    if (font_is_there()) return false;
    *error = formatted(_("the font %s is missing (Debian's %s)"), font_family, font_package);
    return true;
}

// Where cairo's bytes go: the output's descriptor, its first failure kept.
struct Stream {
    int fd;
    int error = 0;
};

cairo_status_t write_to_stream(void* closure, const unsigned char* data, unsigned int length)
{
    auto* stream = static_cast<Stream*>(closure);
    if (stream->error == 0 && !write_all(stream->fd, {reinterpret_cast<const char*>(data), length}))
        stream->error = errno;
    return stream->error == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

bool succeeded(cairo_status_t status, const Stream& stream, std::string* error)
{
    if (status == CAIRO_STATUS_SUCCESS) return true;
    *error =
        formatted(_("the chart cannot be written: %s"),
                  stream.error != 0 ? std::strerror(stream.error) : cairo_status_to_string(status));
    return false;
}

// What draws on a surface, a page at a time, each page_offset points down.
struct Drawing {
    cairo_t* cr;
    Painter p;
    explicit Drawing(cairo_surface_t* surface, double scale)
        : cr(cairo_create(surface)), p{cr, pango_cairo_create_context(cr),
                                       pango_font_description_from_string(font_family)}
    {
        // Font sizes in points, the unit the pages are drawn in.
        pango_cairo_context_set_resolution(p.context, 72);
        cairo_scale(cr, scale, scale);
    }
    ~Drawing()
    {
        pango_font_description_free(p.font);
        g_object_unref(p.context);
        cairo_destroy(cr);
    }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    void draw(const Chart& chart, const Page& page, double page_offset)
    {
        cairo_save(cr);
        cairo_translate(cr, 0, page_offset);
        pango_cairo_update_context(cr, p.context);
        draw_page(p, chart, page);
        cairo_restore(cr);
    }
};

cairo_surface_t* create_surface(Stream* stream, ChartFormat format, size_t pages)
{
    if (format == ChartFormat::svg)
        return cairo_svg_surface_create_for_stream(write_to_stream, stream, page_width,
                                                   page_height * static_cast<double>(pages));
    return cairo_pdf_surface_create_for_stream(write_to_stream, stream, page_width, page_height);
}

void set_pdf_metadata(cairo_surface_t* surface, const Chart& chart)
{
    std::string title = "基礎体温表 " + month_label(chart.from) + " – " + month_label(chart.to);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "diary98");
}

// One page's pixels as a PNG to fd.
bool write_png(cairo_surface_t* image, int fd, std::string* error)
{
    Stream stream{fd};
    return succeeded(cairo_surface_write_to_png_stream(image, write_to_stream, &stream), stream,
                     error);
}

}  // namespace

bool draw_chart(const Chart& chart, int fd, ChartFormat format, std::string* error)
{
    if (font_is_missing(error)) return false;
    std::vector<Page> pages = paginate(chart);
    Stream stream{fd};
    cairo_surface_t* surface = create_surface(&stream, format, pages.size());
    if (format == ChartFormat::pdf) set_pdf_metadata(surface, chart);
    {
        Drawing drawing(surface, 1);
        for (size_t i = 0; i < pages.size(); i++) {
            bool pdf = format == ChartFormat::pdf;
            drawing.draw(chart, pages[i], pdf ? 0 : page_height * static_cast<double>(i));
            if (pdf) cairo_show_page(drawing.cr);
        }
    }
    cairo_surface_finish(surface);
    cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    return succeeded(status, stream, error);
}

bool draw_png_pages(const Chart& chart, const PageOutput& output, std::string* error)
{
    if (font_is_missing(error)) return false;
    std::vector<Page> pages = paginate(chart);
    cairo_surface_t* image = cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, static_cast<int>(page_width * png_scale + 0.5),
        static_cast<int>(page_height * png_scale + 0.5));
    bool ok = cairo_surface_status(image) == CAIRO_STATUS_SUCCESS;
    if (!ok)
        *error = std::string("the chart cannot be drawn: ") +
                 cairo_status_to_string(cairo_surface_status(image));
    {
        Drawing drawing(image, png_scale);
        for (size_t i = 0; ok && i < pages.size(); i++) {
            drawing.draw(chart, pages[i], 0);
            cairo_surface_flush(image);
            auto fill = [&](int fd, std::string* why) { return write_png(image, fd, why); };
            ok = output(pages[i].number, pages[i].pages, fill, error);
        }
    }
    cairo_surface_destroy(image);
    return ok;
}
