// `diary98 import`: days from a CSV into the month files, through the month
// store's own atomic save. The CSV is the export's (date,temperature,sex,
// diary), drip's (the columns diary_csv.h names) or what a spreadsheet saves
// of either (csv_file.h, diary_csv.h), read as it comes, within limits that
// no diary reaches. Every row is checked before any month is opened; a row
// that does not fit the diary is refused with its line, and then nothing is
// written unless --skip-bad. An empty field brings nothing: it never erases.
// A day that already holds another value is kept as it is unless --replace.
// A value the diary has no room for (a note too long, a text drip gives a
// day that holds its own) or that its user set aside (drip's exclude) is
// left out and listed, the rest of its row coming in. Every import ends
// with a summary of its days and of the columns it took nothing from.
//
// The months are written one after another, oldest first, each whole before
// the next is opened, and each reported as it is written: an import of any
// length holds a few descriptors, and one cut short leaves every month either
// as it was or with all its days, so running it again finishes it.
#include "host/common/sudden_end.h"

#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/diary_csv.h"
#include "commands/ending_signals.h"
#include "commands/month_folder.h"
#include "commands/subcommands.h"
#include "i18n/i18n.h"
#include "month/month_store.h"
#include "sjis/shift_jis.h"

namespace {

constexpr char usage[] =
    N_("Usage: diary98 import FILE.csv [--dir DIR | --data-home] [--encoding utf-8|shift_jis]\n"
       "                      [--replace] [--skip-bad]\n"
       "Writes the days of a CSV (with a header: date,temperature,sex,diary as diary98\n"
       "export writes it, or 日付,体温,SEX or 性交,日記 or メモ, or drip's export) into\n"
       "the month files of DIR, creating the months that have none. Days not in the\n"
       "CSV and empty fields keep what they had. Of drip's columns it takes\n"
       "temperature.value, but not a reading whose temperature.exclude is true; and\n"
       "where the day holds none: the diary text 生理 for a bleeding.value above 0\n"
       "(not one whose bleeding.exclude is true), note as the diary text (after 生理\n"
       "when both fit its 40 bytes), and SEX 1 for sex.partner true. What a\n"
       "spreadsheet saves is read as it is: UTF-8 with or without a byte order mark,\n"
       "or Shift JIS (Windows' code page 932) when the file is not UTF-8; dates as\n"
       "2026-12-01, 2026/12/01 or 2026/12/1; a temperature written back as 36.50 or 36\n"
       "is the same as 36.5 or 36.0, and one too long for its 5 characters loses the\n"
       "zeros at its end.\n"
       "  -d, --dir DIR  the folder of the month files (default: the current one)\n"
       "  --data-home    the desktop menu's folder, as diary98 --data-home uses it\n"
       "  --encoding utf-8|shift_jis  read the file as that, whatever it looks like\n"
       "  --replace      overwrite a day that holds other values (otherwise it is kept\n"
       "                 and listed)\n"
       "  --skip-bad     import the good rows when some are refused (otherwise nothing\n"
       "                 is written)\n"
       "  -h, --help     this text\n"
       "A CSV of more than 100000 lines, or with a row over 64 KiB, is refused whole;\n"
       "at most 100 refused rows, 100 kept days and 100 values left out are listed.\n"
       "Every import ends with its days written, kept, skipped and unchanged, and the\n"
       "columns it took nothing from with their values. An import cut short leaves\n"
       "each month whole: running it again finishes it.\n"
       "Exit status: 0 every row is in the month files (a value left out is listed,\n"
       "not counted), 1 a row was refused, a day was kept or a month could not be\n"
       "written, 2 a wrong command line.\n");

// Far beyond any diary (a hundred years of days are 36,525 lines, a row of
// the export at most about 300 bytes), near enough to keep a wrong file's
// reading small.
constexpr CsvLimits csv_limits{64 * 1024, 100'000};
constexpr int most_listed = 100;

struct Options {
    std::string dir = ".";
    std::string csv;
    CsvText text = CsvText::utf8_or_cp932;
    bool replace = false;
    bool skip_bad = false;
};

// Lines of one kind on stderr, the first most_listed of them.
struct Listing {
    int count = 0;
    bool next() { return ++count <= most_listed; }
    int unlisted() const { return count > most_listed ? count - most_listed : 0; }
};

// What became of the CSV's days, for the summary.
struct DayCounts {
    int written = 0;
    int kept = 0;       // held other values, kept as they were
    int skipped = 0;    // nothing of them came in: refused, left out or not written
    int unchanged = 0;  // the month held all they bring already
};

struct Import {
    Options options;
    Listing refusals, conflicts, left_out;
    DayCounts counts;
    // The folder is read once for the leftovers of every month the import opens.
    FolderLeftovers leftovers;
    CsvDayReader days{[this](int line, const std::string& why) { refuse(line, why); },
                      [this](int line, const std::string& why) { leave_out(line, why); }};

    void refuse(int line, const std::string& why)
    {
        if (refusals.next())
            std::fprintf(stderr, _("diary98 import: %s, line %d: %s\n"), options.csv.c_str(), line,
                         why.c_str());
    }
    // A value the diary has no room for, or that its user set aside: the
    // rest of its row comes in.
    void leave_out(int line, const std::string& why)
    {
        if (left_out.next())
            std::fprintf(stderr, _("diary98 import: %s, line %d: %s\n"), options.csv.c_str(), line,
                         why.c_str());
    }
};

// --- reading ---------------------------------------------------------------------

// Why the reading stopped before the CSV's end, told whatever was listed before.
void refuse_stop(const Import& im, const CsvReader& reader)
{
    std::string why;
    switch (reader.stop()) {
    case CsvStop::none: return;
    case CsvStop::not_csv:
        why = _("not CSV (a quote out of place, or a quoted field never closed)");
        break;
    case CsvStop::record_too_long:
        why = formatted(_("a row longer than %zu KiB: no diary's CSV"),
                        csv_limits.longest_record / 1024);
        break;
    case CsvStop::too_many_lines:
        why = formatted(_("more than %d lines: no diary's CSV (import it in parts)"),
                        csv_limits.most_lines);
        break;
    }
    std::fprintf(stderr, _("diary98 import: %s, line %d: %s\n"), im.options.csv.c_str(),
                 reader.stop_line(), why.c_str());
}

// Reads the CSV as it comes; false when it cannot be read, with the system's
// reason in *error (else *readable tells whether its text is the diary's).
bool read_days(Import& im, bool* readable, std::string* error)
{
    int fd = open(im.options.csv.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    CsvReader reader(
        csv_limits, [&](CsvRow&& row) { im.days.take(row); }, im.options.text);
    static char buffer[65536];
    ssize_t n;
    do {
        n = read(fd, buffer, sizeof buffer);
    } while ((n > 0 && reader.feed({buffer, static_cast<size_t>(n)}) && im.days.readable()) ||
             (n < 0 && errno == EINTR));
    if (n < 0) *error = std::strerror(errno);
    close(fd);
    if (n < 0) return false;
    if (n == 0) reader.finish();
    refuse_stop(im, reader);
    *readable = reader.stop() == CsvStop::none && im.days.readable();
    return true;
}

// --- writing ---------------------------------------------------------------------

using MonthDays = std::vector<const CsvDay*>;

// The days of one month by what became of them.
struct MonthChange {
    int days = 0;
    int written = 0;
    int kept = 0;
    int same = 0;
    int left_out = 0;
};

std::string date_of(const CsvDay& d)
{
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.month.year, d.month.month, d.day);
    return date;
}

void report_conflict(Import& im, const std::string& path, const CsvDay& d, DayField f,
                     std::string_view held)
{
    if (!im.conflicts.next()) return;
    std::fprintf(
        stderr, _("diary98 import: %s, line %d: %s: the %s is \"%s\" in %s, \"%s\" in the CSV\n"),
        im.options.csv.c_str(), d.line, date_of(d).c_str(), _(day_field_names[f]),
        decode_sjis(held).utf8.c_str(), path.c_str(), decode_sjis(*d.fields[f]).utf8.c_str());
}

void report_fill_left_out(Import& im, const std::string& path, const CsvDay& d, DayField f,
                          std::string_view held, const std::string& fill)
{
    if (!im.left_out.next()) return;
    std::fprintf(stderr,
                 _("diary98 import: %s, line %d: %s: the %s is \"%s\" in %s; \"%s\" is not "
                   "imported over it\n"),
                 im.options.csv.c_str(), d.line, date_of(d).c_str(), _(day_field_names[f]),
                 decode_sjis(held).utf8.c_str(), path.c_str(), decode_sjis(fill).utf8.c_str());
}

MonthChange apply_days(Import& im, const std::string& path, DayRecord* records,
                       const MonthDays& days)
{
    MonthChange change;
    change.days = static_cast<int>(days.size());
    for (const CsvDay* d : days) {
        auto conflict = [&](DayField f, std::string_view held) {
            report_conflict(im, path, *d, f, held);
        };
        auto left_out = [&](DayField f, std::string_view held, const std::string& fill) {
            report_fill_left_out(im, path, *d, f, held, fill);
        };
        DayOutcome outcome = apply_day(records, *d, im.options.replace, conflict, left_out);
        change.written += outcome == DayOutcome::written;
        change.kept += outcome == DayOutcome::kept;
        change.same += outcome == DayOutcome::same;
        change.left_out += outcome == DayOutcome::left_out;
    }
    return change;
}

// A month written (or with nothing to write), or one that failed: then
// none of its days came in but those kept as they were.
void count_month(Import& im, const MonthChange& change, bool ok)
{
    im.counts.kept += change.kept;
    if (!ok) {
        im.counts.skipped += change.days - change.kept;
        return;
    }
    im.counts.written += change.written;
    im.counts.unchanged += change.same;
    im.counts.skipped += change.left_out;
}

MonthBytes bytes_of(const DayRecord* records)
{
    return MonthBytes(reinterpret_cast<const uint8_t*>(records), MONTH_FILE_SIZE);
}

void report_written(const std::string& path, int days, bool is_new)
{
    std::printf(is_new ? ngettext("%s: %d day written, a new month\n",
                                  "%s: %d days written, a new month\n", days)
                       : ngettext("%s: %d day written\n", "%s: %d days written\n", days),
                path.c_str(), days);
    // Line by line, so that a report cut short still tells what was written.
    std::fflush(stdout);
}

bool file_is_there(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Opens a month's file through the store, refusing one that holds the unsaved
// edits of a diary run that ended early.
std::unique_ptr<MonthStore> open_month(Import& im, const std::string& path, Month month)
{
    StoreError error;
    std::unique_ptr<MonthStore> store = MonthStore::open(path, month, &error, &im.leftovers);
    if (!store) {
        std::fprintf(stderr, "diary98 import: %s\n", describe(error).c_str());
    } else if (store->recovered_edits()) {
        std::fprintf(stderr,
                     _("diary98 import: %s: a diary run that ended early left unsaved edits "
                       "(%s); open the month in the diary first\n"),
                     store->path().c_str(), store->recovery_path().c_str());
        store->close();
        store.reset();
    }
    return store;
}

// A month without a file: made whole with its dates and days. False when it
// could not be made because its name was taken meanwhile (*taken), or failed.
bool create_month(Import& im, Month month, const std::string& path, const MonthDays& days,
                  MonthChange* change, bool* taken)
{
    DayRecord records[MONTH_RECORDS] = {};
    stamp_dates(records, month);
    *change = apply_days(im, path, records, days);
    if (change->written == 0) return true;
    StoreError error;
    StoreStatus status = create_month_file(path, bytes_of(records), &error);
    *taken = status == StoreStatus::changed;
    if (status == StoreStatus::done)
        report_written(path, change->written, true);
    else if (!*taken)
        std::fprintf(stderr, _("diary98 import: %s (nothing written to it)\n"),
                     describe(error).c_str());
    return status == StoreStatus::done;
}

bool update_month(Import& im, Month month, const std::string& path, const MonthDays& days,
                  MonthChange* change)
{
    std::unique_ptr<MonthStore> store = open_month(im, path, month);
    if (!store) {
        *change = MonthChange{static_cast<int>(days.size())};
        return false;
    }
    DayRecord records[MONTH_RECORDS];
    std::memcpy(records, store->loaded().data(), MONTH_FILE_SIZE);
    bool is_new = store->is_new();
    if (is_new) stamp_dates(records, month);
    *change = apply_days(im, store->path(), records, days);
    bool ok = true;
    if (change->written > 0) {
        StoreError error;
        ok = store->save(bytes_of(records), false, &error) == StoreStatus::done;
        if (ok)
            report_written(store->path(), change->written, is_new);
        else
            std::fprintf(stderr, _("diary98 import: %s (nothing written to it)\n"),
                         describe(error).c_str());
    }
    store->close();
    return ok;
}

// One month, whole. A month the diary takes meanwhile is left to it.
bool write_month(Import& im, Month month, const MonthDays& days)
{
    std::string path = month_file_path(im.options.dir, month);
    MonthChange change;
    if (!file_is_there(path)) {
        bool taken = false;
        bool ok = create_month(im, month, path, days, &change, &taken);
        if (ok || !taken) {
            count_month(im, change, ok);
            return ok;
        }
    }
    bool ok = update_month(im, month, path, days, &change);
    count_month(im, change, ok);
    return ok;
}

// Every month that has a file is free: none is held by the diary or holds
// the unsaved edits of one that ended early. Checked before any is written,
// so that such a month stops the import before anything changes.
bool months_are_free(Import& im, const std::map<Month, MonthDays>& months)
{
    bool free = true;
    for (const auto& [month, days] : months) {
        std::string path = month_file_path(im.options.dir, month);
        if (!file_is_there(path)) continue;
        std::unique_ptr<MonthStore> store = open_month(im, path, month);
        if (store)
            store->close();
        else
            free = false;
    }
    return free;
}

volatile sig_atomic_t stopping = 0;

void note_stop(int signal_number) { stopping = signal_number; }

// Between two months: the months before are whole, the rest untouched.
void stop_if_asked(size_t done, size_t months)
{
    if (!stopping) return;
    std::fprintf(stderr,
                 _("diary98 import: stopped by %s after %zu of %zu months; running the same "
                   "import again finishes it\n"),
                 ending_signal_name(stopping), done, months);
    end_by_signal(stopping);
}

bool write_months(Import& im)
{
    std::map<Month, MonthDays> months;
    for (const CsvDay& d : im.days.days) months[d.month].push_back(&d);
    if (!months_are_free(im, months)) {
        im.counts.skipped += static_cast<int>(im.days.days.size());
        return false;
    }
    CatchEndingSignals catching(note_stop);
    size_t done = 0, failed = 0;
    for (const auto& [month, days] : months) {
        stop_if_asked(done, months.size());
        HoldEndingSignals hold;
        failed += !write_month(im, month, days);
        done++;
    }
    stop_if_asked(done, months.size());
    if (failed > 0)
        std::fprintf(stderr,
                     _("diary98 import: %zu of %zu months not written; running the same import "
                       "again writes them\n"),
                     failed, months.size());
    return failed == 0;
}

// message: what says how many were not listed, with a %d for their number.
void report_unlisted(const Listing& listing, const char* message)
{
    if (int n = listing.unlisted(); n > 0) std::fprintf(stderr, message, n);
}

// --encoding; false when it names none of them.
bool read_encoding(const char* name, CsvText* text)
{
    std::string encoding = name;
    if (encoding == "utf-8" || encoding == "UTF-8")
        *text = CsvText::utf8;
    else if (encoding == "shift_jis" || encoding == "cp932")
        *text = CsvText::cp932;
    else
        return false;
    return true;
}

int parse_options(int argc, char** argv, Options* options)
{
    enum { replace_option = 256, skip_bad_option, data_home_option, encoding_option };
    static const option long_options[] = {
        {"dir", required_argument, nullptr, 'd'},
        {"data-home", no_argument, nullptr, data_home_option},
        {"encoding", required_argument, nullptr, encoding_option},
        {"replace", no_argument, nullptr, replace_option},
        {"skip-bad", no_argument, nullptr, skip_bad_option},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    optind = 0;
    opterr = 0;  // the complaints are refuse_options', in the user's language
    bool dir_given = false, data_home = false;
    for (int c; (c = getopt_long(argc, argv, ":d:h", long_options, nullptr)) != -1;) {
        switch (c) {
        case 'd':
            options->dir = optarg;
            dir_given = true;
            break;
        case data_home_option: data_home = true; break;
        case replace_option: options->replace = true; break;
        case skip_bad_option: options->skip_bad = true; break;
        case encoding_option:
            if (read_encoding(optarg, &options->text)) break;
            std::fprintf(stderr,
                         _("diary98 import: --encoding %s: not an encoding (utf-8 or shift_jis)\n"),
                         optarg);
            return EXIT_USAGE;
        case 'h': std::fputs(_(usage), stdout); return EXIT_DONE;
        default: return refuse_options(argv, long_options, c);
        }
    }
    if (argc - optind != 1) {
        std::fputs(_("diary98 import: name one CSV file\nTry 'diary98 import --help'.\n"), stderr);
        return EXIT_USAGE;
    }
    options->csv = argv[optind];
    return data_home ? use_data_home(argv[0], dir_given, true, &options->dir) : -1;
}

// The columns the diary took nothing from: those with values, with their
// count, then those without any.
void report_unkept_columns(const Import& im)
{
    std::string with_values, empty;
    for (const UnkeptColumn& column : im.days.unkept_columns()) {
        std::string name = column.name.empty() ? "\"\"" : column.name;
        std::string& list = column.values > 0 ? with_values : empty;
        if (!list.empty()) list += ", ";
        list += column.values > 0 ? name + " " + std::to_string(column.values) : name;
    }
    if (!with_values.empty())
        std::printf(_("%s: columns not kept, with their values: %s\n"), im.options.csv.c_str(),
                    with_values.c_str());
    if (!empty.empty())
        std::printf(_("%s: empty columns not kept: %s\n"), im.options.csv.c_str(), empty.c_str());
}

// Every import that read its CSV ends with what became of its days, also
// when nothing changed.
int report_summary(const Import& im, int status)
{
    report_unlisted(im.left_out, _("diary98 import: %d more values left out not listed\n"));
    std::printf(_("%s: days written: %d, kept: %d, skipped: %d, unchanged: %d\n"),
                im.options.csv.c_str(), im.counts.written, im.counts.kept, im.counts.skipped,
                im.counts.unchanged);
    report_unkept_columns(im);
    return status;
}

}  // namespace

int run_import(int argc, char** argv)
{
    Import im;
    if (int status = parse_options(argc, argv, &im.options); status >= 0) return status;
    bool readable = false;
    std::string error;
    if (!read_days(im, &readable, &error)) {
        std::fprintf(stderr, "diary98 import: %s: %s\n", im.options.csv.c_str(), error.c_str());
        return EXIT_USAGE;
    }
    report_unlisted(im.refusals, _("diary98 import: %d more refusals not listed\n"));
    im.counts.skipped = im.days.rows_refused + im.days.rows_without_values;
    if (!readable || (im.refusals.count > 0 && !im.options.skip_bad)) {
        std::fputs(readable ? _("diary98 import: nothing written (--skip-bad imports the other "
                                "rows)\n")
                            : _("diary98 import: nothing written\n"),
                   stderr);
        im.counts.skipped += static_cast<int>(im.days.days.size());
        return report_summary(im, EXIT_INCOMPLETE);
    }
    bool written = write_months(im);
    report_unlisted(im.conflicts, _("diary98 import: %d more differing fields not listed\n"));
    if (im.counts.kept > 0)
        std::fprintf(stderr,
                     ngettext("diary98 import: %d day kept as they were (--replace overwrites)\n",
                              "diary98 import: %d days kept as they were (--replace overwrites)\n",
                              im.counts.kept),
                     im.counts.kept);
    bool complete = written && im.counts.kept == 0 && im.refusals.count == 0;
    return report_summary(im, complete ? EXIT_DONE : EXIT_INCOMPLETE);
}
