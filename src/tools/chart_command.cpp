// `diary98 chart`: the temperature chart of a run of months, from their
// month files in a folder, as PDF, PNG or SVG.

#include <cstdio>
#include <string>
#include <string_view>

#include "screen/graph.h"
#include "tools/chart.h"
#include "tools/month_folder.h"
#include "tools/output_file.h"
#include "tools/subcommands.h"
#include "tools/text_encoding.h"

namespace {

constexpr char usage[] =
    "Usage: diary98 chart [--dir DIR | --data-home] [FROM [TO]]\n"
    "                     [--period-words WORDS] [-o OUT.pdf|OUT.png|OUT.svg]\n"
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
    "  -h, --help      this text\n"
    "A chart covers at most 120 months (ten years, 40 to 80 pages).\n"
    "Exit status: 0 done, 1 no month to chart or the chart could not be written,\n"
    "2 a wrong command line.\n";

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
            std::fprintf(stderr, "diary98 chart: %s: not a month (2026-11, 2026/11 or 202611)\n",
                         options.arguments[i].c_str());
            return EXIT_USAGE;
        }
    }
    if (!given[0] && files.empty()) {
        std::fprintf(stderr, "diary98 chart: no month files in %s\n", options.dir.c_str());
        return EXIT_INCOMPLETE;
    }
    *from = given[0] ? *given[0] : files[files.size() - std::min<size_t>(files.size(), 3)].month;
    *to = given[1] ? *given[1] : files.empty() ? *from : std::max(*from, files.back().month);
    if (*to < *from) {
        std::fprintf(stderr, "diary98 chart: %s comes before %s\n", month_label(*to).c_str(),
                     month_label(*from).c_str());
        return EXIT_USAGE;
    }
    if (int months = months_from_to(*from, *to); months > most_months) {
        std::fprintf(stderr,
                     "diary98 chart: %s to %s is %d months; a chart covers at most %d "
                     "(chart them in parts)\n",
                     month_label(*from).c_str(), month_label(*to).c_str(), months, most_months);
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
        std::fprintf(stderr, "diary98 chart: %s\n", error.c_str());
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

}  // namespace

int run_chart(int argc, char** argv)
{
    FolderOptions options;
    std::optional<std::string> period_words;
    const ValueOption own[] = {{"period-words", &period_words}};
    if (int status = parse_folder_options(argc, argv, usage, &options, own); status >= 0)
        return status;
    if (options.arguments.size() > 2) {
        std::fputs("diary98 chart: at most two months, FROM and TO\n", stderr);
        return EXIT_USAGE;
    }
    std::vector<FolderMonth> files;
    std::string error;
    if (!data_home_is_missing(options) && !list_month_files(options.dir, &files, &error)) {
        std::fprintf(stderr, "diary98 chart: %s\n", error.c_str());
        return EXIT_INCOMPLETE;
    }
    Chart chart;
    if (int status = choose_range(options, files, &chart.from, &chart.to); status >= 0)
        return status;
    std::string output = options.output;
    if (output.empty())
        output = "chart-" + month_label(chart.from) + "-" + month_label(chart.to) + ".pdf";
    std::optional<ChartFormat> format = format_of(output);
    if (!format) {
        std::fprintf(stderr, "diary98 chart: %s: the name must end in .pdf, .png or .svg\n",
                     output.c_str());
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
    read_shifts_and_cycles(&chart,
                           period_words ? period_words_of(*period_words) : default_period_words);
    auto draw = [&](int fd, std::string* error) { return draw_chart(chart, fd, *format, error); };
    bool written = *format == ChartFormat::png ? write_png_pages(chart, output, &error)
                                               : write_whole_file(output, draw, &error);
    if (!written) {
        std::fprintf(stderr, "diary98 chart: %s\n", error.c_str());
        return EXIT_INCOMPLETE;
    }
    if (options.output.empty()) std::printf("%s\n", output.c_str());
    return EXIT_DONE;
}
