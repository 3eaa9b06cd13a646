// `diary98 chart`: the temperature chart of a run of months, from their
// month files in a folder, as PDF, PNG or SVG; with --open, shown in the
// desktop's viewer once written, which is what the desktop menu's action
// runs: every failure of such a run is told on the desktop as well
// (desktop_notice.h), for a menu gives it no terminal.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "commands/chart.h"
#include "commands/desktop_notice.h"
#include "commands/month_folder.h"
#include "commands/output_file.h"
#include "commands/subcommands.h"
#include "commands/viewer.h"
#include "host/common/cache_folder.h"
#include "i18n/i18n.h"
#include "month/temperature_scale.h"
#include "sjis/shift_jis.h"

namespace {

constexpr char usage[] =
    N_("Usage: diary98 chart [--dir DIR | --data-home] [FROM [TO]]\n"
       "                     [--period-words WORDS] [-o OUT.pdf|OUT.png|OUT.svg]\n"
       "                     [--open]\n"
       "Draws the temperatures of the months FROM to TO (2026-11, 2026/11 or 202611;\n"
       "default: the last three months that have files in DIR; FROM alone: up to the\n"
       "last month that has a file) as one line, with the coverline and the shift of\n"
       "the three-over-six rule, the period days and cycles read from the diary\n"
       "texts, the SEX marks and the diary texts. A4 landscape, three months a page.\n"
       "The coverline and the cycles are charting aids, not a method of contraception.\n"
       "  -d, --dir DIR   the folder of the month files (default: the current one)\n"
       "  --data-home     the desktop menu's folder, as diary98 --data-home uses it\n"
       "  --period-words WORDS  a day whose diary text holds one of these words is\n"
       "                  a period day (default: 生理,月経; an empty list marks none)\n"
       "  -o, --output OUT  the file to write; its ending chooses PDF, PNG or SVG\n"
       "                  (default: chart-FROM-TO.pdf); a PNG of more than one page\n"
       "                  is one image a page, OUT-1.png, OUT-2.png, ..., each named\n"
       "                  on standard output\n"
       "  --open          show the chart in the desktop's viewer (xdg-open) once it is\n"
       "                  written; without -o it is written to ~/.cache/diary98/charts.\n"
       "                  Without a terminal, what went wrong is told on the desktop.\n"
       "  -h, --help      this text\n"
       "A chart covers at most 120 months (ten years, 40 to 80 pages).\n"
       "Exit status: 0 done, 1 no month to chart or the chart could not be written or\n"
       "shown, 2 a wrong command line.\n");

// What a run with --open tells the desktop when it fails.
struct ChartRun {
    bool open = false;     // --open: the desktop is told
    bool written = false;  // the chart was written; it was the showing that failed
};
ChartRun this_run;

// A message of the chart's run on stderr; with --open and no terminal to
// see it, on the desktop too.
void complain(const std::string& message)
{
    std::fprintf(stderr, "diary98 chart: %s\n", message.c_str());
    if (!this_run.open || !standard_error_is_unseen()) return;
    tell_on_desktop(this_run.written ? _("The temperature chart could not be shown")
                                     : _("The temperature chart could not be made"),
                    message);
}

// Ten years: 40 pages, or 80 when every day has a diary text, more than any
// consultation takes. A longer range is a mistyped one far more often than
// a wanted one, refused before minutes of drawing; the drawing itself costs
// the same per month at any length.
constexpr int most_months = 120;

int months_from_to(Month from, Month to)
{
    return (to.year - from.year) * 12 + (to.month - from.month) + 1;
}

std::optional<ChartFormat> format_of(std::string_view path)
{
    if (path.ends_with(".pdf")) return ChartFormat::pdf;
    if (path.ends_with(".png")) return ChartFormat::png;
    if (path.ends_with(".svg")) return ChartFormat::svg;
    return std::nullopt;
}

// FROM and TO from the arguments and the folder's months; a status to end
// with, or -1 to go on.
int choose_range(const FolderOptions& options, const std::vector<FolderMonth>& files, Month* from,
                 Month* to)
{
    std::optional<Month> given[2];
    for (size_t i = 0; i < options.arguments.size(); i++) {
        given[i] = parse_month(options.arguments[i]);
        if (!given[i]) {
            complain(formatted(_("%s: not a month (2026-11, 2026/11 or 202611)"),
                               options.arguments[i].c_str()));
            return EXIT_USAGE;
        }
    }
    if (!given[0] && files.empty()) {
        complain(formatted(_("no month files in %s"), options.dir.c_str()));
        return EXIT_INCOMPLETE;
    }
    *from = given[0] ? *given[0] : files[files.size() - std::min<size_t>(files.size(), 3)].month;
    *to = given[1] ? *given[1] : files.empty() ? *from : std::max(*from, files.back().month);
    if (*to < *from) {
        complain(formatted(_("%s comes before %s"), month_label(*to).c_str(),
                           month_label(*from).c_str()));
        return EXIT_USAGE;
    }
    if (int months = months_from_to(*from, *to); months > most_months) {
        complain(formatted(_("%s to %s is %d months; a chart covers at most %d (chart them in "
                             "parts)"),
                           month_label(*from).c_str(), month_label(*to).c_str(), months,
                           most_months));
        return EXIT_USAGE;
    }
    return -1;
}

std::string text_of(const uint8_t* field, size_t size)
{
    auto* bytes = reinterpret_cast<const char*>(field);
    std::string_view text(bytes, size - 1);  // as the diary shows it, never past the field
    return decode_sjis(text.substr(0, text.find('\0'))).utf8;
}

// The month's days, from its file when it has one (a month without a file
// has days without readings).
bool add_month(const std::string& dir, Month m, Chart* chart)
{
    MonthRecords image;
    std::string path = month_file_path(dir, m), error;
    ReadResult read = read_month_file(path, &image, &error);
    if (read == ReadResult::failed) {
        complain(error);
        return false;
    }
    int days = days_in_month_of(m.year, m.month);
    for (int i = 0; i < days; i++) {
        const DayRecord& r = image.records[i];
        ChartDay day{m, i + 1, std::nullopt, {}, {}};
        if (r.temperature_text[0] != 0) day.temperature = temperature_value(r.temperature_text);
        day.sex = text_of(r.sex_text, sizeof r.sex_text);
        day.diary = text_of(r.diary_text, sizeof r.diary_text);
        chart->days.push_back(std::move(day));
    }
    return true;
}

// "chart-3.png" for page 3 of chart.png; a chart of one page keeps the name.
std::string page_name(const std::string& output, int number, int pages)
{
    if (pages == 1) return output;
    size_t ending = output.size() - std::string_view(".png").size();
    return output.substr(0, ending) + "-" + std::to_string(number) + output.substr(ending);
}

// A PNG a page, each whole or not at all; the names of more than one page
// are printed as each is written.
bool write_png_pages(const Chart& chart, const std::string& output, std::string* error)
{
    auto write_page = [&](int number, int pages, const OutputFill& fill, std::string* why) {
        std::string name = page_name(output, number, pages);
        if (!write_whole_file(name, fill, why)) return false;
        if (pages > 1) {
            std::printf("%s\n", name.c_str());
            std::fflush(stdout);
        }
        return true;
    };
    return draw_png_pages(chart, write_page, error);
}

// Where the chart goes: -o, else its default name, in the current folder
// or, for --open, in the cache (a chart made to be looked at is no file of
// the user's folder; the viewer saves or prints it). Empty when the cache
// folder cannot be made.
std::string output_path(const FolderOptions& options, const Chart& chart)
{
    if (!options.output.empty()) return options.output;
    std::string name = "chart-" + month_label(chart.from) + "-" + month_label(chart.to) + ".pdf";
    if (!options.open) return name;
    std::string folder = make_cache_folder("charts");
    return folder.empty() ? "" : folder + "/" + name;
}

// The written chart in the desktop's viewer.
int show(const std::string& output)
{
    this_run.written = true;
    ViewerOutcome outcome = open_in_viewer(output);
    switch (outcome.viewing) {
    case Viewing::shown: return EXIT_DONE;
    case Viewing::no_opener:
        complain(formatted(_("%s is written, but it cannot be shown: xdg-open cannot be run (%s; "
                             "Debian's xdg-utils)"),
                           output.c_str(), std::strerror(outcome.status)));
        break;
    case Viewing::not_shown:
        complain(formatted(_("%s is written, but no program showed it (xdg-open ended with "
                             "status %d): install a PDF viewer"),
                           output.c_str(), outcome.status));
        break;
    }
    return EXIT_INCOMPLETE;
}

}  // namespace

int run_chart(int argc, char** argv)
{
    FolderOptions options;
    if (int status = parse_folder_options(argc, argv, OwnOptions::chart, _(usage), &options);
        status >= 0)
        return status;
    this_run.open = options.open;
    if (options.arguments.size() > 2) {
        complain(_("at most two months, FROM and TO"));
        return EXIT_USAGE;
    }
    std::vector<FolderMonth> files;
    std::string error;
    if (!data_home_is_missing(options) && !list_month_files(options.dir, &files, &error)) {
        complain(error);
        return EXIT_INCOMPLETE;
    }
    Chart chart;
    if (int status = choose_range(options, files, &chart.from, &chart.to); status >= 0)
        return status;
    std::string output = output_path(options, chart);
    if (output.empty()) {
        complain(_("no folder for the chart: ~/.cache/diary98/charts cannot be made (give -o)"));
        return EXIT_INCOMPLETE;
    }
    std::optional<ChartFormat> format = format_of(output);
    if (!format) {
        complain(formatted(_("%s: the name must end in .pdf, .png or .svg"), output.c_str()));
        return EXIT_USAGE;
    }

    // The month before is read for what began in it: a shift, a cycle.
    Chart before;
    if (std::optional<Month> m = previous_month(chart.from);
        m && !add_month(options.dir, *m, &before))
        return EXIT_INCOMPLETE;
    chart.days_before = std::move(before.days);
    for (std::optional<Month> m = chart.from; m && *m <= chart.to; m = next_month(*m))
        if (!add_month(options.dir, *m, &chart)) return EXIT_INCOMPLETE;
    read_shifts_and_cycles(&chart, options.period_words ? period_words_of(*options.period_words)
                                                        : default_period_words);
    auto draw = [&](int fd, std::string* error) { return draw_chart(chart, fd, *format, error); };
    bool written = *format == ChartFormat::png ? write_png_pages(chart, output, &error)
                                               : write_whole_file(output, draw, &error);
    if (!written) {
        complain(error);
        return EXIT_INCOMPLETE;
    }
    if (options.output.empty()) std::printf("%s\n", output.c_str());
    std::fflush(stdout);
    // A PNG of several pages is shown from its first.
    if (*format == ChartFormat::png && access(output.c_str(), F_OK) != 0)
        output = page_name(output, 1, 2);
    return options.open ? show(output) : EXIT_DONE;
}
