// `diary98 import`: days from a CSV into the month files, through the month
// store's own atomic save. The CSV is the export's (date,temperature,sex,
// diary) or drip's (date and temperature.value; its other columns are not the
// diary's). Every row is checked before any month is opened; a row that does
// not fit the diary is refused with its line, and then nothing is written
// unless --skip-bad. An empty field brings nothing: it never erases. A day
// that already holds another value is kept as it is unless --replace.
#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "month/month_store.h"
#include "screen/graph.h"
#include "tools/csv_file.h"
#include "tools/month_folder.h"
#include "tools/subcommands.h"
#include "tools/text_encoding.h"

namespace {

constexpr char usage[] =
    "Usage: diary98 import FILE.csv [--dir DIR | --data-home] [--replace] [--skip-bad]\n"
    "Writes the days of a CSV (UTF-8, with a header: date,temperature,sex,diary as\n"
    "diary98 export writes it, or drip's date and temperature.value) into the month\n"
    "files of DIR, creating the months that have none. Days not in the CSV and empty\n"
    "fields keep what they had.\n"
    "  -d, --dir DIR  the folder of the month files (default: the current one)\n"
    "  --data-home    the desktop menu's folder, as diary98 --data-home uses it\n"
    "  --replace      overwrite a day that holds other values (otherwise it is kept\n"
    "                 and listed)\n"
    "  --skip-bad     import the good rows when some are refused (otherwise nothing\n"
    "                 is written)\n"
    "  -h, --help     this text\n"
    "Exit status: 0 every row is in the month files, 1 a row was refused, a day was\n"
    "kept or a month could not be written, 2 a wrong command line.\n";

// Indexes field_names, field_limits and the fields arrays below; a new field goes before
// field_count and into each of those tables in the same place.
enum Field { temperature, sex, diary, field_count };
constexpr const char* field_names[field_count] = {"temperature", "SEX", "diary text"};
constexpr int field_limits[field_count] = {TEMPERATURE_TEXT_MAX, SEX_TEXT_MAX, DIARY_TEXT_MAX};

struct Options {
    std::string dir = ".";
    std::string csv;
    bool replace = false;
    bool skip_bad = false;
};

// One day of the CSV: the texts it brings, in Shift JIS; none for an empty field.
struct ImportDay {
    int line;
    Month month;
    int day;
    std::optional<std::string> fields[field_count];
};

// Column numbers from 0, with -1 for a column the header lacks; count is the header's width.
struct Columns {
    int date = -1;
    int fields[field_count] = {-1, -1, -1};
    size_t count = 0;
};

struct Import {
    Options options;
    // write_months keeps pointers to these, so nothing may be added once it runs.
    std::vector<ImportDay> days;
    // More than 0 stops the import before any month is opened, unless --skip-bad, and in either
    // case keeps the exit status from 0.
    int refused = 0;
};

void refuse(Import& im, int line, const std::string& why)
{
    std::fprintf(stderr, "diary98 import: %s, line %d: %s\n", im.options.csv.c_str(), line,
                 why.c_str());
    im.refused++;
}

int column_of(const std::vector<std::string>& header, std::initializer_list<const char*> names)
{
    // The names are tried in turn over the whole header: in date,temperature.value,temperature the
    // temperature is column 2, not 1. Of equal names the leftmost counts.
    for (const char* name : names)
        for (size_t i = 0; i < header.size(); i++)
            if (header[i] == name) return static_cast<int>(i);
    return -1;
}

std::optional<Columns> read_header(Import& im, const CsvRow& header)
{
    Columns c;
    c.count = header.fields.size();
    c.date = column_of(header.fields, {"date"});
    c.fields[temperature] = column_of(header.fields, {"temperature", "temperature.value"});
    c.fields[sex] = column_of(header.fields, {"sex"});
    c.fields[diary] = column_of(header.fields, {"diary"});
    bool any = c.fields[temperature] >= 0 || c.fields[sex] >= 0 || c.fields[diary] >= 0;
    if (c.date < 0 || !any) {
        refuse(im, header.line,
               "the header names no date column and none of temperature, temperature.value, "
               "sex or diary");
        return std::nullopt;
    }
    return c;
}

// 2026-11-03: a real day of a month a month file can be named for.
std::optional<ImportDay> parse_date(std::string_view text)
{
    // The length comes first, as the fixed positions are read unchecked after it. For 2026-11-03
    // the three calls of number give 2026, 11 and 3.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    auto number = [&](size_t at, size_t length) {
        int n = 0;
        for (size_t i = at; i < at + length; i++) n = n * 10 + (text[i] - '0');
        return n;
    };
    Month m{number(0, 4), number(5, 2)};
    int day = number(8, 2);
    // The month is checked before days_in_month_of is asked about it. 2026-02-30 has the right
    // form and is turned away here, as that February has 28 days.
    if (!is_valid_month(m) || day < 1 || day > days_in_month_of(m.year, m.month))
        return std::nullopt;
    return ImportDay{0, m, day, {}};
}

// The diary's numeric fields take digits, the point and the minus sign.
bool is_numeric_text(std::string_view text)
{
    // Looks at the characters, not the form: 36.45 passes, and so do - and 1.2.3.
    return text.find_first_not_of("0123456789.-") == std::string_view::npos;
}

bool has_control_character(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// The field's Shift JIS text, or an empty optional after a refusal.
std::optional<std::string> field_text(Import& im, int line, Field f, const std::string& utf8,
                                      bool* bad)
{
    // The text has to be valid and convertible before its length in Shift JIS means anything; 病院
    // is 6 bytes in UTF-8 and 4 in Shift JIS. e, declared in a condition, stays in scope for the
    // branches after it. Each refusal falls through to the end and sets bad.
    std::string name = field_names[f];
    if (f != diary && !is_numeric_text(utf8)) {
        refuse(im, line,
               "the " + name + " " + utf8 +
                   " is not a number as the diary takes it (digits, . and -)");
    } else if (has_control_character(utf8)) {
        refuse(im, line, "the " + name + " holds a control character (a line break or a tab)");
    } else if (EncodedText e = encode_sjis(utf8); e.not_utf8) {
        refuse(im, line, "the " + name + " is not UTF-8");
    } else if (!e.unconvertible.empty()) {
        refuse(im, line,
               "the " + name + " holds " + e.unconvertible + ", which Shift JIS cannot hold");
    } else if (static_cast<int>(e.sjis.size()) > field_limits[f] && f != diary) {
        refuse(im, line,
               "the " + name + " " + utf8 + " is longer than " + std::to_string(field_limits[f]) +
                   " characters");
    } else if (static_cast<int>(e.sjis.size()) > field_limits[f]) {
        refuse(im, line,
               "the " + name + " is " + std::to_string(e.sjis.size()) +
                   " bytes in Shift JIS, more than " + std::to_string(field_limits[f]) + " (" +
                   std::to_string(field_limits[f] / 2) + " double-byte characters)");
    } else {
        return std::move(e.sjis);
    }
    *bad = true;
    return std::nullopt;
}

// Checks one row; true when it holds a day to import.
bool read_row(Import& im, const Columns& c, const CsvRow& row, ImportDay* day)
{
    // A row of empty fields is skipped without a refusal. This comes before the count, so its
    // width does not matter.
    bool all_empty = true;
    for (const std::string& f : row.fields) all_empty = all_empty && f.empty();
    if (all_empty) return false;
    // Guards the indexing below: the column numbers come from the header and hold for a row of the
    // same width.
    if (row.fields.size() != c.count) {
        refuse(im, row.line,
               std::to_string(row.fields.size()) + " fields where the header has " +
                   std::to_string(c.count));
        return false;
    }
    const std::string& date = row.fields[static_cast<size_t>(c.date)];
    std::optional<ImportDay> parsed = parse_date(date);
    if (!parsed) {
        refuse(im, row.line, "\"" + date + "\" is no day (YYYY-MM-DD, 1900 to 9999)");
        return false;
    }
    *day = *parsed;
    day->line = row.line;
    // field_text turns this true and never back, so after one refused field the others are still
    // checked and listed, and the row as a whole is dropped.
    bool bad = false;
    for (int f = 0; f < field_count; f++) {
        if (c.fields[f] < 0) continue;
        const std::string& value = row.fields[static_cast<size_t>(c.fields[f])];
        // A row with a date and no values is still a day: it writes nothing but claims its date.
        if (!value.empty()) day->fields[f] = field_text(im, row.line, Field(f), value, &bad);
    }
    return !bad;
}

// False means the CSV or its header is unusable, which --skip-bad cannot get past; refused rows
// are counted in im and still give true.
bool read_days(Import& im, const CsvTable& table)
{
    if (!table.ok) {
        refuse(im, table.error_line,
               "not CSV (a quote out of place, or a quoted field never closed)");
        return false;
    }
    // An empty CSV is no error: no days, no months, exit status 0.
    if (table.rows.empty()) return true;
    std::optional<Columns> columns = read_header(im, table.rows[0]);
    if (!columns) return false;
    std::map<std::pair<Month, int>, int> seen;  // the line each day came on
    for (size_t i = 1; i < table.rows.size(); i++) {
        ImportDay day;
        if (!read_row(im, *columns, table.rows[i], &day)) continue;
        // Only rows that passed read_row get here, so a refused row does not claim its day. For a
        // second good row emplace changes nothing and gives back the first one's entry, whose line
        // the refusal names.
        auto [at, fresh] = seen.emplace(std::pair{day.month, day.day}, day.line);
        if (!fresh) {
            refuse(im, day.line, "the day is already on line " + std::to_string(at->second));
            continue;
        }
        im.days.push_back(std::move(day));
    }
    return true;
}

// A month the import writes into, held (and locked) through the store.
struct MonthWrite {
    Month month;
    std::unique_ptr<MonthStore> store;
    // A working copy of the month; the file stays as it was until save_months.
    DayRecord records[MONTH_RECORDS];
    std::vector<const ImportDay*> days;
    bool is_new = false;  // no month file held anything yet
    int days_written = 0;
    int days_kept = 0;
};

uint8_t* field_of(DayRecord& r, int f)
{
    return f == temperature ? r.temperature_text : f == sex ? r.sex_text : r.diary_text;
}
size_t field_size(int f)
{
    return f == temperature ? sizeof(DayRecord::temperature_text)
           : f == sex       ? sizeof(DayRecord::sex_text)
                            : sizeof(DayRecord::diary_text);
}

// The text a field holds: up to its terminator, or where the editor cuts it.
std::string_view held_text(DayRecord& r, int f)
{
    std::string_view bytes(reinterpret_cast<const char*>(field_of(r, f)), field_size(f) - 1);
    return bytes.substr(0, bytes.find('\0'));
}

// The same value, also when the month file holds it under another code of
// the same character (NEC's ≒ 8790h for JIS's 81E0h).
bool same_text(std::string_view held, const std::string& incoming)
{
    if (held == incoming) return true;
    // incoming was made by encode_sjis, so held is taken through the same conversion. Without
    // this, importing a month's own export could report conflicts. Bytes that do not decode count
    // as different.
    DecodedText decoded = decode_sjis(held);
    return decoded.sound && encode_sjis(decoded.utf8).sjis == incoming;
}

void report_conflict(const Import& im, const MonthWrite& w, const ImportDay& d, int f,
                     std::string_view held)
{
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.month.year, d.month.month, d.day);
    std::fprintf(
        stderr, "diary98 import: %s, line %d: %s: the %s is \"%s\" in %s, \"%s\" in the CSV\n",
        im.options.csv.c_str(), d.line, date, field_names[f], decode_sjis(held).utf8.c_str(),
        w.store->path().c_str(), decode_sjis(*d.fields[f]).utf8.c_str());
}

// Writes the day's fields into its record; a day holding other values is
// kept whole unless --replace.
void apply_day(const Import& im, MonthWrite& w, const ImportDay& d)
{
    DayRecord& r = w.records[d.day - 1];
    bool differs[field_count] = {}, conflict = false;
    // Compares first and writes later, so that a day is never half changed. With 36.45 and no sex
    // held, a row with 36.50 and 1 has one conflict: without --replace the sex stays empty too,
    // with it both are written. Conflicts are listed either way.
    for (int f = 0; f < field_count; f++) {
        if (!d.fields[f]) continue;
        std::string_view held = held_text(r, f);
        differs[f] = !same_text(held, *d.fields[f]);
        if (differs[f] && !held.empty()) {
            conflict = true;
            report_conflict(im, w, d, f, held);
        }
    }
    if (conflict && !im.options.replace) {
        w.days_kept++;
        return;
    }
    bool written = false;
    for (int f = 0; f < field_count; f++) {
        if (!differs[f]) continue;
        // Zeros the whole field first, else the end of a longer old text would stay behind the new
        // one.
        std::memset(field_of(r, f), 0, field_size(f));
        std::memcpy(field_of(r, f), d.fields[f]->data(), d.fields[f]->size());
        written = true;
    }
    if (!written) return;
    // As the field edit leaves a day it has edited.
    bool out_of_range;
    // Worked out from the text now in the record, so after the copying, and also when the
    // temperature itself did not change.
    r.bar_end = bar_end_for_temperature(r.temperature_text, &out_of_range);
    w.days_written++;
}

// Opens every month first, so that a month held by the diary stops the
// import before anything is written.
bool open_months(const Import& im, std::map<Month, MonthWrite>& months)
{
    bool ok = true;
    // Goes on after a failure, so that all months that stand in the way are listed in one run.
    for (auto& [month, w] : months) {
        StoreError error;
        w.store = MonthStore::open(month_file_path(im.options.dir, month), month, &error);
        if (!w.store) {
            std::fprintf(stderr, "diary98 import: %s\n", describe(error).c_str());
            ok = false;
        } else if (w.store->unsaved()) {
            std::fprintf(stderr,
                         "diary98 import: %s: a diary run that ended early left unsaved edits "
                         "(%s); open the month in the diary first\n",
                         w.store->path().c_str(), w.store->recovery_path().c_str());
            ok = false;
        }
    }
    return ok;
}

// Saves each month that changed; false when a save failed.
bool save_months(std::map<Month, MonthWrite>& months)
{
    bool ok = true;
    for (auto& [month, w] : months) {
        // A month whose days all matched or were kept is not saved, and one that has no file yet
        // is not saved for them either.
        if (w.days_written == 0) continue;
        StoreError error;
        // The records are saved as raw bytes, the whole month at once, so they have to fill
        // exactly MONTH_FILE_SIZE.
        if (w.store->save(MonthBytes(reinterpret_cast<const uint8_t*>(w.records), MONTH_FILE_SIZE),
                          false, &error) != StoreStatus::done) {
            std::fprintf(stderr, "diary98 import: %s (nothing written to it)\n",
                         describe(error).c_str());
            ok = false;
            // The months are saved one by one: a failed one does not undo those before it or stop
            // those after it.
            continue;
        }
        std::printf("%s: %d %s written%s\n", w.store->path().c_str(), w.days_written,
                    w.days_written == 1 ? "day" : "days", w.is_new ? ", a new month" : "");
    }
    return ok;
}

bool write_months(Import& im, int* days_kept)
{
    std::map<Month, MonthWrite> months;
    // The first day of a month creates its entry, so there is one for each month in the CSV and
    // none without days.
    for (const ImportDay& d : im.days) months[d.month].days.push_back(&d);
    bool ok = open_months(im, months);
    if (ok) {
        for (auto& [month, w] : months) {
            // The order counts: the loaded contents first, then stamp_dates for a new month, then
            // the CSV's days on top. Copied any later, the contents would undo what the other
            // steps wrote.
            std::memcpy(w.records, w.store->loaded().data(), MONTH_FILE_SIZE);
            w.is_new = w.store->is_new();
            if (w.is_new) stamp_dates(w.records, month);
            for (const ImportDay* d : w.days) apply_day(im, w, *d);
            *days_kept += w.days_kept;
        }
        ok = save_months(months);
    }
    // Also after a failed open, when some stores are held and the failed one is null.
    for (auto& [month, w] : months)
        if (w.store) w.store->close();
    return ok;
}

int parse_options(int argc, char** argv, Options* options)
{
    // From 256 up, clear of the character codes that short options such as 'd' return.
    enum { replace_option = 256, skip_bad_option, data_home_option };
    static const option long_options[] = {
        {"dir", required_argument, nullptr, 'd'},
        {"data-home", no_argument, nullptr, data_home_option},
        {"replace", no_argument, nullptr, replace_option},
        {"skip-bad", no_argument, nullptr, skip_bad_option},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    // 0 rather than 1 makes glibc's getopt start over, even if it has scanned another command line
    // before.
    optind = 0;
    bool dir_given = false, data_home = false;
    for (int c; (c = getopt_long(argc, argv, "d:h", long_options, nullptr)) != -1;) {
        switch (c) {
        case 'd':
            options->dir = optarg;
            dir_given = true;
            break;
        case data_home_option: data_home = true; break;
        case replace_option: options->replace = true; break;
        case skip_bad_option: options->skip_bad = true; break;
        case 'h': std::fputs(usage, stdout); return EXIT_DONE;
        default: std::fputs("Try 'diary98 import --help'.\n", stderr); return EXIT_USAGE;
        }
    }
    // getopt_long has moved the options to the front, so import days.csv --replace leaves days.csv
    // alone at optind.
    if (argc - optind != 1) {
        std::fputs("diary98 import: name one CSV file\nTry 'diary98 import --help'.\n", stderr);
        return EXIT_USAGE;
    }
    options->csv = argv[optind];
    return data_home ? use_data_home(argv[0], dir_given, true, &options->dir) : -1;
}

bool read_file(const std::string& path, std::string* bytes)
{
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    char buffer[65536];
    // fread gives 0 at the end and on an error alike; ferror tells them apart.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes->append(buffer, n);
    bool ok = !std::ferror(in);
    std::fclose(in);
    return ok;
}

}  // namespace

int run_import(int argc, char** argv)
{
    Import im;
    if (int status = parse_options(argc, argv, &im.options); status >= 0) return status;
    std::string text;
    if (!read_file(im.options.csv, &text)) {
        std::perror(("diary98 import: " + im.options.csv).c_str());
        return EXIT_USAGE;
    }
    bool readable = read_days(im, read_csv(text));
    // All rows are checked by now and no month is open yet. One refused row of ten means nothing
    // is written; with --skip-bad the other nine go on to write_months.
    if (!readable || (im.refused > 0 && !im.options.skip_bad)) {
        std::fprintf(stderr, "diary98 import: nothing written%s\n",
                     readable ? " (--skip-bad imports the other rows)" : "");
        return EXIT_INCOMPLETE;
    }
    int days_kept = 0;
    bool written = write_months(im, &days_kept);
    if (days_kept > 0)
        std::fprintf(stderr, "diary98 import: %d %s kept as they were (--replace overwrites)\n",
                     days_kept, days_kept == 1 ? "day" : "days");
    // A kept day or a refused row gives status 1 even when everything else was saved.
    return written && days_kept == 0 && im.refused == 0 ? EXIT_DONE : EXIT_INCOMPLETE;
}
