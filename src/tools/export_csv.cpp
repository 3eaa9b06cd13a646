// `diary98 export`: the days of the month files as one CSV, UTF-8, a line a
// day that holds anything:
//
//   date,temperature,sex,diary
//   2026-11-03,36.45,1,"病院へ、薬をもらう"
//
// A record that is not sound (a date that is not its day, a text without its
// terminator or with bytes that are not Shift JIS) is written as far as it is
// sound and reported on stderr with its file and day.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/data_home.h"
#include "tools/csv_file.h"
#include "tools/month_folder.h"
#include "tools/output_file.h"
#include "tools/subcommands.h"
#include "tools/text_encoding.h"

namespace {

constexpr char usage[] =
    "Usage: diary98 export [--dir DIR | --data-home] [MONTH|FILE]... [-o OUT.csv]\n"
    "Writes the days of the months (default: every month file in DIR, oldest first)\n"
    "as one CSV in UTF-8 with the columns date,temperature,sex,diary.\n"
    "  MONTH          2026-11, 2026/11 or 202611: its month file in DIR\n"
    "  FILE           a month file by its path\n"
    "  -d, --dir DIR  the folder of the month files (default: the current one)\n"
    "  --data-home    the desktop menu's folder, as diary98 --data-home uses it\n"
    "  -o, --output OUT.csv  write there instead of standard output\n"
    "  -h, --help     this text\n"
    "Exit status: 0 done, 1 a record was damaged (reported; the rest is exported)\n"
    "or the output could not be written, 2 a wrong command line.\n";

// Carried through the whole run: the rows gather in csv, damaged only ever turns true, and file,
// month and day say where a report belongs, so they are set before a record is read.
struct Exporter {
    std::string csv;
    bool damaged = false;
    std::string file;  // the month file being exported, for reports
    Month month{};
    int day = 0;
};

// Every call marks the run as damaged and so turns the exit status to 1; the export itself goes
// on.
void report(Exporter& e, const std::string& what)
{
    std::fprintf(stderr, "diary98 export: %s, day %d: %s\n", e.file.c_str(), e.day, what.c_str());
    e.damaged = true;
}

// A field's text: the bytes before its terminator. A field without one is
// cut where the diary's editor cuts it, one byte short of the field.
template <size_t N>
std::string_view field_text(Exporter& e, const uint8_t (&field)[N], const char* name)
{
    auto* text = reinterpret_cast<const char*>(field);
    // A view of all N bytes, not of a C string, so that the search for the terminator stops at the
    // field's end.
    std::string_view bytes(text, N);
    size_t end = bytes.find('\0');
    if (end != std::string_view::npos) return bytes.substr(0, end);
    report(e, std::string("the ") + name + " has no terminator (exported without its last byte)");
    return bytes.substr(0, N - 1);
}

std::string decoded(Exporter& e, std::string_view sjis, const char* name)
{
    DecodedText text = decode_sjis(sjis);
    if (!text.sound)
        report(e, std::string("the ") + name +
                      " holds bytes that are not Shift JIS (exported as far as it is sound)");
    // Also for text that is not sound: what decode_sjis could read is exported.
    return std::move(text.utf8);
}

std::string iso_date(Month m, int day)
{
    char date[16];
    std::snprintf(date, sizeof date, "%s-%02d", month_label(m).c_str(), day);
    return date;
}

void export_record(Exporter& e, const DayRecord& r)
{
    std::string_view temperature = field_text(e, r.temperature_text, "temperature");
    std::string_view sex = field_text(e, r.sex_text, "SEX");
    std::string_view diary = field_text(e, r.diary_text, "diary text");
    // Comes before the date check, so a day without text gives neither a row nor a report of its
    // date.
    if (temperature.empty() && sex.empty() && diary.empty()) return;
    // The stored year counts from FIRST_YEAR. The row gets the date of the record's place in the
    // file: the third record of 2026-11, if it says 2026-11-04, is reported and goes out as
    // 2026-11-03.
    if (!(record_has_valid_date(r) && r.year + FIRST_YEAR == e.month.year &&
          r.month == e.month.month && r.day == e.day)) {
        char held[32];
        std::snprintf(held, sizeof held, "%04d-%02d-%02d", r.year + FIRST_YEAR, r.month, r.day);
        report(e, std::string("the record's date is ") + held + " (exported as the day it is)");
    }
    // A braced list is evaluated in order, so the reports come as temperature, SEX, diary text;
    // the CSV header has the same order.
    std::string fields[3] = {decoded(e, temperature, "temperature"), decoded(e, sex, "SEX"),
                             decoded(e, diary, "diary text")};
    std::string date = iso_date(e.month, e.day);
    append_csv_row(e.csv, {date, fields[0], fields[1], fields[2]});
}

bool holds_anything(const DayRecord& r)
{
    // The first byte decides, as in field_text: a zero there is an empty text whatever follows.
    return r.temperature_text[0] != 0 || r.sex_text[0] != 0 || r.diary_text[0] != 0;
}

void export_month(Exporter& e, const std::string& path, Month month, const MonthRecords& image)
{
    e.file = path;
    e.month = month;
    int days = days_in_month_of(month.year, month.month);
    for (int i = 0; i < MONTH_RECORDS; i++) {
        e.day = i + 1;
        // November has 30 days: index 29 is exported as day 30, while index 30 is day 31 and is at
        // most reported.
        if (i < days)
            export_record(e, image.records[i]);
        else if (holds_anything(image.records[i]))
            report(e, "the record lies past the month's last day (not exported)");
    }
}

// The files to export, in the order given (default: the folder's months,
// oldest first). A month or file that is not there is a wrong command line.
bool resolve_sources(const FolderOptions& options, std::vector<std::string>* sources)
{
    std::string error;
    if (options.arguments.empty()) {
        std::vector<FolderMonth> months;
        // A missing data home counts as a folder with no months, not as an error: the run goes on
        // and writes the header alone.
        if (!data_home_is_missing(options) && !list_month_files(options.dir, &months, &error)) {
            std::fprintf(stderr, "diary98 export: %s\n", error.c_str());
            return false;
        }
        for (const FolderMonth& m : months) sources->push_back(m.path);
        if (months.empty())
            std::fprintf(stderr, "diary98 export: no month files in %s\n", options.dir.c_str());
        return true;
    }
    for (const std::string& argument : options.arguments) {
        // An argument that reads as a month is taken as one, even where a file has that name.
        std::optional<Month> month = parse_month(argument);
        if (!month && options.data_home) {
            std::fprintf(stderr, "diary98 export: %s\n", data_home_and_file_refusal);
            return false;
        }
        std::string path = month ? month_file_path(options.dir, *month) : argument;
        // Every source is looked up before the first is read, so a mistyped one ends the run with
        // no output.
        if (access(path.c_str(), F_OK) != 0) {
            std::fprintf(stderr, "diary98 export: %s: no such month file\n", path.c_str());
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
        bool ok = std::fwrite(csv.data(), 1, csv.size(), stdout) == csv.size();
        // fwrite may only fill the buffer, so a full disk can show up as late as the flush; both
        // have to succeed.
        if (std::fflush(stdout) == 0 && ok) return true;
        error = std::string("standard output: ") + std::strerror(errno);
    } else {
        // write_whole_file names the temporary file to fill; the bytes go there, not straight to
        // output.
        auto fill = [&](const std::string& temporary, std::string* e) {
            return write_bytes_to(temporary, csv, e);
        };
        if (write_whole_file(output, fill, &error)) return true;
    }
    std::fprintf(stderr, "diary98 export: %s\n", error.c_str());
    return false;
}

}  // namespace

int run_export(int argc, char** argv)
{
    FolderOptions options;
    // A status of 0 or more ends the run here, as after --help or a wrong command line; a negative
    // one means go on.
    if (int status = parse_folder_options(argc, argv, usage, &options); status >= 0) return status;
    std::vector<std::string> sources;
    if (!resolve_sources(options, &sources)) return EXIT_USAGE;

    Exporter e;
    append_csv_row(e.csv, {"date", "temperature", "sex", "diary"});
    bool failed = false;
    for (const std::string& path : sources) {
        MonthRecords image;
        std::string error;
        // A file that cannot be read costs its own days alone; the others are still exported, and
        // the exit status tells of it.
        if (read_month_file(path, &image, &error) != ReadResult::read) {
            std::fprintf(stderr, "diary98 export: %s\n", error.c_str());
            failed = true;
            continue;
        }
        std::optional<Month> month = month_of_file(path, image);
        if (!month) {
            std::fprintf(stderr,
                         "diary98 export: %s: neither its records nor its name give a month\n",
                         path.c_str());
            failed = true;
            continue;
        }
        export_month(e, path, *month, image);
    }
    // The whole CSV is in memory by now and goes out in one piece, damaged days included.
    if (!write_output(options.output, e.csv)) return EXIT_INCOMPLETE;
    return failed || e.damaged ? EXIT_INCOMPLETE : EXIT_DONE;
}
