/*
 * Turns month records into CSV rows, and CSV rows into days to put in month records. On the way
 * out append_month_rows walks the records, cuts each text at its terminator, decodes it from Shift
 * JIS and appends a row, telling the caller's report of damage without stopping. On the way in a
 * CsvDayReader takes the rows in file order, the header first, and gathers the days that pass its
 * checks; apply_day then sets one such day against its record in memory.
 */
#include "tools/diary_csv.h"

#include <cstdio>
#include <cstring>

#include "screen/graph.h"
#include "tools/text_encoding.h"

namespace {

constexpr int field_limits[day_field_count] = {TEMPERATURE_TEXT_MAX, SEX_TEXT_MAX, DIARY_TEXT_MAX};

// The field's bytes, of a record or of a const one.
template <typename Record> auto* field_of(Record& r, DayField f)
{
    return f == field_temperature ? r.temperature_text : f == field_sex ? r.sex_text : r.diary_text;
}
size_t field_size(DayField f)
{
    return f == field_temperature ? sizeof(DayRecord::temperature_text)
           : f == field_sex       ? sizeof(DayRecord::sex_text)
                                  : sizeof(DayRecord::diary_text);
}

// --- export ------------------------------------------------------------------------

struct MonthExport {
    std::string& csv;
    const RecordReport& report;
    int day = 0;
};

// A field's text: the bytes before its terminator. A field without one is
// cut where the diary's editor cuts it, one byte short of the field.
std::string_view exported_text(MonthExport& e, const DayRecord& r, DayField f)
{
    std::string_view bytes(reinterpret_cast<const char*>(field_of(r, f)), field_size(f));
    size_t end = bytes.find('\0');
    if (end != std::string_view::npos) return bytes.substr(0, end);
    e.report(e.day, std::string("the ") + day_field_names[f] +
                        " has no terminator (exported without its last byte)");
    return bytes.substr(0, bytes.size() - 1);
}

std::string exported_cell(MonthExport& e, std::string_view sjis, DayField f)
{
    DecodedText text = decode_sjis(sjis);
    if (!text.sound)
        e.report(e.day, std::string("the ") + day_field_names[f] +
                            " holds bytes that are not Shift JIS (exported as far as it is sound)");
    // A plain number goes out bare, so -0.5 is written as just that. Other text passes through
    // guarded_cell, and take_day passes cells through unguarded_cell on the way back.
    if (f != field_diary && is_typed_number(text.utf8)) return std::move(text.utf8);
    return guarded_cell(text.utf8);
}

std::string iso_date(Month m, int day)
{
    char date[16];
    std::snprintf(date, sizeof date, "%s-%02d", month_label(m).c_str(), day);
    return date;
}

bool is_dated(const DayRecord& r, Month m, int day)
{
    return record_has_valid_date(r) && r.year + FIRST_YEAR == m.year && r.month == m.month &&
           r.day == day;
}

// month gives the date written to the CSV, dated_as the month the record's own date is checked
// against. A mismatch is reported, and the row still gets the date of its slot.
void export_record(MonthExport& e, Month month, Month dated_as, const DayRecord& r)
{
    std::string_view texts[day_field_count];
    for (int f = 0; f < day_field_count; f++) texts[f] = exported_text(e, r, DayField(f));
    // Comes before the date check, so a day with no text gives neither a row nor a report of its
    // date.
    if (texts[field_temperature].empty() && texts[field_sex].empty() && texts[field_diary].empty())
        return;
    if (!is_dated(r, dated_as, e.day)) {
        char held[32];
        std::snprintf(held, sizeof held, "%04d-%02d-%02d", r.year + FIRST_YEAR, r.month, r.day);
        e.report(e.day,
                 std::string("the record's date is ") + held + " (exported as the day it is)");
    }
    std::string cells[day_field_count];
    for (int f = 0; f < day_field_count; f++) cells[f] = exported_cell(e, texts[f], DayField(f));
    std::string date = iso_date(month, e.day);
    // cells follow DayField's order, which has to be that of append_csv_header.
    append_csv_row(e.csv, {date, cells[0], cells[1], cells[2]});
}

bool holds_anything(const DayRecord& r)
{
    return r.temperature_text[0] != 0 || r.sex_text[0] != 0 || r.diary_text[0] != 0;
}

// --- import ------------------------------------------------------------------------

int column_of(const std::vector<std::string>& header, std::initializer_list<const char*> names)
{
    // The names outrank the order of the columns: with temperature.value before temperature, the
    // latter is still found first. Of two columns with the same name the leftmost is taken, and
    // the match is exact, capitals included.
    for (const char* name : names)
        for (size_t i = 0; i < header.size(); i++)
            if (header[i] == name) return static_cast<int>(i);
    return -1;
}

// 2026-11-03: a real day of a month a month file can be named for.
std::optional<CsvDay> parse_date(std::string_view text)
{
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
    // The month is checked before its length is asked for. 2026-02-30 has the right form and fails
    // here, with 30 past 28.
    if (!is_valid_month(m) || day < 1 || day > days_in_month_of(m.year, m.month))
        return std::nullopt;
    return CsvDay{0, m, day, {}};
}

bool has_control_character(std::string_view text)
{
    // The cast matters where char is signed: the bytes of UTF-8 text from 80h up would be negative
    // and count as below 20h.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// The same value, also when the month file holds it under another code of
// the same character (NEC's ≒ 8790h for JIS's 81E0h).
bool same_text(std::string_view held, const std::string& incoming)
{
    if (held == incoming) return true;
    // incoming comes from encode_sjis, so the held bytes are brought to the same form: 8790h
    // decodes to ≒, which encodes as 81E0h. Held bytes that do not decode count as different.
    DecodedText decoded = decode_sjis(held);
    return decoded.sound && encode_sjis(decoded.utf8).sjis == incoming;
}

}  // namespace

bool is_typed_number(std::string_view text)
{
    // A check of the characters alone: the empty text, a lone - and 1.2.3 pass too.
    return text.find_first_not_of("0123456789.-") == std::string_view::npos;
}

void append_csv_header(std::string& csv)
{
    append_csv_row(csv, {"date", "temperature", "sex", "diary"});
}

void append_month_rows(std::string& csv, Month month, Month dated_as, const DayRecord* records,
                       const RecordReport& report)
{
    MonthExport e{csv, report};
    int days = days_in_month_of(month.year, month.month);
    for (int i = 0; i < MONTH_RECORDS; i++) {
        e.day = i + 1;
        if (i < days)
            export_record(e, month, dated_as, records[i]);
        else if (holds_anything(records[i]))
            report(e.day, "the record lies past the month's last day (not exported)");
    }
}

void CsvDayReader::take(const CsvRow& row)
{
    // Set false by an unusable header; the rows after it are then passed over without a refusal
    // each.
    if (!readable_) return;
    if (!columns_) {
        take_header(row);
        return;
    }
    CsvDay day;
    if (!take_day(row, &day)) return;
    // Only a row that passed take_day claims its day, so a good row after a refused one for the
    // same day still counts. Of two good ones the first stays and the second is refused.
    auto [at, fresh] = seen_.emplace(std::pair{day.month, day.day}, day.line);
    if (!fresh) {
        refuse_(day.line, "the day is already on line " + std::to_string(at->second));
        return;
    }
    days.push_back(std::move(day));
}

void CsvDayReader::take_header(const CsvRow& header)
{
    Columns c;
    c.count = header.fields.size();
    c.date = column_of(header.fields, {"date"});
    c.fields[field_temperature] = column_of(header.fields, {"temperature", "temperature.value"});
    c.fields[field_sex] = column_of(header.fields, {"sex"});
    c.fields[field_diary] = column_of(header.fields, {"diary"});
    bool any =
        c.fields[field_temperature] >= 0 || c.fields[field_sex] >= 0 || c.fields[field_diary] >= 0;
    if (c.date < 0 || !any) {
        refuse_(header.line,
                "the header names no date column and none of temperature, temperature.value, "
                "sex or diary");
        readable_ = false;
        return;
    }
    columns_ = c;
}

// Checks one row; true when it holds a day to import.
bool CsvDayReader::take_day(const CsvRow& row, CsvDay* day)
{
    bool all_empty = true;
    // A row of commas alone is passed over without a refusal, even when its field count is not the
    // header's.
    for (const std::string& f : row.fields) all_empty = all_empty && f.empty();
    if (all_empty) return false;
    const Columns& c = *columns_;
    // Must come before the indexing below: the column numbers are valid for a row as long as the
    // header.
    if (row.fields.size() != c.count) {
        refuse_(row.line, std::to_string(row.fields.size()) + " fields where the header has " +
                              std::to_string(c.count));
        return false;
    }
    const std::string& date = row.fields[static_cast<size_t>(c.date)];
    std::optional<CsvDay> parsed = parse_date(date);
    if (!parsed) {
        refuse_(row.line, "\"" + date + "\" is no day (YYYY-MM-DD, 1900 to 9999)");
        return false;
    }
    *day = std::move(*parsed);
    day->line = row.line;
    bool bad = false;
    for (int f = 0; f < day_field_count; f++) {
        if (c.fields[f] < 0) continue;
        std::string_view cell = unguarded_cell(row.fields[static_cast<size_t>(c.fields[f])]);
        // The loop goes on after a refused field, so that one run lists what is wrong in each. An
        // empty cell leaves its field unset, and apply_day then leaves that text alone.
        if (!cell.empty()) day->fields[f] = field_text(row.line, DayField(f), cell, &bad);
    }
    return !bad;
}

// The field's Shift JIS text, or an empty optional after a refusal.
std::optional<std::string> CsvDayReader::field_text(int line, DayField f, std::string_view utf8,
                                                    bool* bad)
{
    // The length is measured last and in Shift JIS: 病院 is 6 bytes in UTF-8 but 4 there. A refusal
    // falls through to set bad, which is not cleared here, so it adds up over the fields of a row.
    std::string name = day_field_names[f];
    int limit = field_limits[f];
    if (f != field_diary && !is_typed_number(utf8)) {
        refuse_(line, "the " + name + " " + std::string(utf8) +
                          " is not a number as the diary takes it (digits, . and -)");
    } else if (has_control_character(utf8)) {
        refuse_(line, "the " + name + " holds a control character (a line break or a tab)");
    } else if (EncodedText e = encode_sjis(utf8); e.not_utf8) {
        refuse_(line, "the " + name + " is not UTF-8");
    } else if (!e.unconvertible.empty()) {
        refuse_(line,
                "the " + name + " holds " + e.unconvertible + ", which Shift JIS cannot hold");
    } else if (static_cast<int>(e.sjis.size()) > limit && f != field_diary) {
        refuse_(line, "the " + name + " " + std::string(utf8) + " is longer than " +
                          std::to_string(limit) + " characters");
    } else if (static_cast<int>(e.sjis.size()) > limit) {
        refuse_(line, "the " + name + " is " + std::to_string(e.sjis.size()) +
                          " bytes in Shift JIS, more than " + std::to_string(limit) + " (" +
                          std::to_string(limit / 2) + " double-byte characters)");
    } else {
        return std::move(e.sjis);
    }
    *bad = true;
    return std::nullopt;
}

std::string_view held_text(const DayRecord& r, DayField f)
{
    std::string_view bytes(reinterpret_cast<const char*>(field_of(r, f)), field_size(f) - 1);
    return bytes.substr(0, bytes.find('\0'));
}

DayOutcome apply_day(DayRecord* records, const CsvDay& d, bool replace, const Conflict& conflict)
{
    DayRecord& r = records[d.day - 1];
    bool differs[day_field_count] = {}, conflicting = false;
    // This pass compares and writes nothing, so that a day is kept or changed as a whole. With
    // 36.45 and no sex held, and 36.50 and 1 incoming, the sex is not filled either unless replace
    // is set. Conflicts are told in both cases; filling an empty field is none.
    for (int f = 0; f < day_field_count; f++) {
        if (!d.fields[f]) continue;
        std::string_view held = held_text(r, DayField(f));
        differs[f] = !same_text(held, *d.fields[f]);
        if (differs[f] && !held.empty()) {
            conflicting = true;
            conflict(DayField(f), held);
        }
    }
    if (conflicting && !replace) return DayOutcome::kept;
    bool written = false;
    for (int f = 0; f < day_field_count; f++) {
        if (!differs[f]) continue;
        // Clears the tail of a longer old text before the new one is copied in.
        std::memset(field_of(r, DayField(f)), 0, field_size(DayField(f)));
        std::memcpy(field_of(r, DayField(f)), d.fields[f]->data(), d.fields[f]->size());
        written = true;
    }
    if (!written) return DayOutcome::same;
    // As the field edit leaves a day it has edited.
    bool out_of_range;
    // Reads the text now in the record, so it has to follow the copying; it also runs when another
    // field alone has changed.
    r.bar_end = bar_end_for_temperature(r.temperature_text, &out_of_range);
    return DayOutcome::written;
}
