// `diary98 export`: the days of the month files as one CSV, a line a day
// that holds anything; UTF-8, with a byte order mark for a spreadsheet
// opened by a double-click (--bom), or Shift JIS as Windows writes it
// (--encoding shift_jis, code page 932) for one that reads only that:
//
//   date,temperature,sex,diary
//   2026-11-03,36.45,1,"病院へ、薬をもらう"
//
// A record that is not sound (a date that is not its day, a text without its
// terminator or with bytes that are not Shift JIS) is written as far as it is
// sound and reported on stderr with its file and day. The CSV goes whole to
// -o's file, or to standard output, which must then be open.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "commands/diary_csv.h"
#include "commands/month_folder.h"
#include "commands/output_file.h"
#include "commands/subcommands.h"
#include "host/common/data_home.h"
#include "i18n/i18n.h"
#include "sjis/shift_jis.h"

namespace {

constexpr char usage[] =
    N_("Usage: diary98 export [--dir DIR | --data-home] [MONTH|FILE]...\n"
       "                      [--bom | --encoding shift_jis] [-o OUT.csv]\n"
       "Writes the days of the months (default: every month file in DIR, oldest first)\n"
       "as one CSV with the columns date,temperature,sex,diary.\n"
       "  MONTH          2026-11, 2026/11 or 202611: its month file in DIR\n"
       "  FILE           a month file by its path\n"
       "  -d, --dir DIR  the folder of the month files (default: the current one)\n"
       "  --data-home    the desktop menu's folder, as diary98 --data-home uses it\n"
       "  --bom          UTF-8 with a byte order mark: pick this for Excel or LibreOffice,\n"
       "                 which then open the file by a double-click with its Japanese\n"
       "  --encoding shift_jis  Shift JIS (Windows' code page 932): only for an older\n"
       "                 spreadsheet that reads nothing else (default: utf-8, UTF-8\n"
       "                 without a byte order mark, for other programs)\n"
       "  -o, --output OUT.csv  write there instead of standard output\n"
       "  -h, --help     this text\n"
       "A text that a spreadsheet would run as a formula (it starts with = + - @) is\n"
       "written with a ' before it; diary98 import takes that ' off again, and reads\n"
       "back what a spreadsheet saves in any of the three.\n"
       "Exit status: 0 done, 1 a record was damaged (reported; the rest is exported)\n"
       "or the output could not be written, 2 a wrong command line.\n");

// How the CSV's text is written.
enum class CsvOutput { utf8, utf8_with_bom, cp932 };
constexpr char utf8_byte_order_mark[] = "\xEF\xBB\xBF";

struct Exporter {
    std::string csv;
    bool damaged = false;
};

void report(Exporter& e, const std::string& file, const std::string& what)
{
    std::fprintf(stderr, "diary98 export: %s: %s\n", file.c_str(), what.c_str());
    e.damaged = true;
}

// A file named for a month is that month's: the diary opens it for that
// month and every day typed into it is a day of it, whatever dates its
// records carry (a copy of another month's file carries that month's). A
// file whose name names no month is the month its records give.
bool export_file(Exporter& e, const std::string& path, const MonthRecords& image)
{
    std::optional<Month> named = month_of_file_name(path);
    std::optional<Month> dated = month_of_records(image.records);
    std::optional<Month> month = named ? named : dated;
    if (!month) {
        std::fprintf(stderr,
                     _("diary98 export: %s: neither its records nor its name give a month\n"),
                     path.c_str());
        return false;
    }
    if (dated && *dated != *month)
        report(e, path,
               formatted(_("its records are dated %s, its name is %s's (a copy of another "
                           "month?): exported as %s"),
                         month_label(*dated).c_str(), month_label(*month).c_str(),
                         month_label(*month).c_str()));
    auto record_report = [&](int day, const std::string& what) {
        report(e, formatted(_("%s, day %d"), path.c_str(), day), what);
    };
    append_month_rows(e.csv, *month, dated.value_or(*month), image.records, record_report);
    return true;
}

// The files to export, in the order given (default: the folder's months,
// oldest first). A month or file that is not there is a wrong command line.
bool resolve_sources(const FolderOptions& options, std::vector<std::string>* sources)
{
    std::string error;
    if (options.arguments.empty()) {
        std::vector<FolderMonth> months;
        if (!data_home_is_missing(options) && !list_month_files(options.dir, &months, &error)) {
            std::fprintf(stderr, "diary98 export: %s\n", error.c_str());
            return false;
        }
        for (const FolderMonth& m : months) sources->push_back(m.path);
        if (months.empty())
            std::fprintf(stderr, _("diary98 export: no month files in %s\n"), options.dir.c_str());
        return true;
    }
    for (const std::string& argument : options.arguments) {
        std::optional<Month> month = parse_month(argument);
        if (!month && options.data_home) {
            std::fprintf(stderr, "diary98 export: %s\n", _(data_home_and_file_refusal));
            return false;
        }
        std::string path = month ? month_file_path(options.dir, *month) : argument;
        if (access(path.c_str(), F_OK) != 0) {
            std::fprintf(stderr, _("diary98 export: %s: no such month file\n"), path.c_str());
            return false;
        }
        sources->push_back(path);
    }
    return true;
}

bool write_output(const std::string& output, const std::string& csv)
{
    std::string error;
    if (output.empty()) {
        if (write_all(STDOUT_FILENO, csv) && sync_output(STDOUT_FILENO)) return true;
        error = formatted(_("standard output: %s"), std::strerror(errno));
    } else {
        auto fill = [&](int fd, std::string* e) {
            if (write_all(fd, csv)) return true;
            *e = output + ": " + std::strerror(errno);
            return false;
        };
        if (write_whole_file(output, fill, &error)) return true;
    }
    std::fprintf(stderr, "diary98 export: %s\n", error.c_str());
    return false;
}

// --bom and --encoding; false on a combination that is none.
bool choose_output(const FolderOptions& options, CsvOutput* output)
{
    const std::string& encoding = options.encoding;
    bool utf8 = encoding.empty() || encoding == "utf-8" || encoding == "UTF-8";
    bool cp932 = encoding == "shift_jis" || encoding == "cp932";
    if (!utf8 && !cp932) {
        std::fprintf(stderr,
                     _("diary98 export: --encoding %s: not an encoding (utf-8 or shift_jis)\n"),
                     encoding.c_str());
        return false;
    }
    if (cp932 && options.bom) {
        std::fputs(_("diary98 export: --bom is for UTF-8; Shift JIS has no byte order mark\n"),
                   stderr);
        return false;
    }
    *output = cp932 ? CsvOutput::cp932 : options.bom ? CsvOutput::utf8_with_bom : CsvOutput::utf8;
    return true;
}

// The CSV in the output's encoding. Every text came from Shift JIS, so code
// page 932 holds all of it.
std::string encoded(const std::string& csv, CsvOutput output)
{
    switch (output) {
    case CsvOutput::utf8: return csv;
    case CsvOutput::utf8_with_bom: return utf8_byte_order_mark + csv;
    case CsvOutput::cp932: return encode_sjis(csv).sjis;
    }
    return csv;
}

}  // namespace

int run_export(int argc, char** argv)
{
    FolderOptions options;
    if (int status = parse_folder_options(argc, argv, OwnOptions::export_csv, _(usage), &options);
        status >= 0)
        return status;
    CsvOutput output;
    if (!choose_output(options, &output)) return EXIT_USAGE;
    if (options.output.empty() && standard_output_was_closed) {
        std::fputs(_("diary98 export: standard output is closed; name a file with -o\n"), stderr);
        return EXIT_INCOMPLETE;
    }
    std::vector<std::string> sources;
    if (!resolve_sources(options, &sources)) return EXIT_USAGE;

    Exporter e;
    append_csv_header(e.csv);
    bool failed = false;
    for (const std::string& path : sources) {
        MonthRecords image;
        std::string error;
        if (read_month_file(path, &image, &error) != ReadResult::read) {
            std::fprintf(stderr, "diary98 export: %s\n", error.c_str());
            failed = true;
            continue;
        }
        if (!export_file(e, path, image)) failed = true;
    }
    if (!write_output(options.output, encoded(e.csv, output))) return EXIT_INCOMPLETE;
    return failed || e.damaged ? EXIT_INCOMPLETE : EXIT_DONE;
}
