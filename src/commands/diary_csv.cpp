#include "commands/diary_csv.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "i18n/i18n.h"
#include "month/temperature_scale.h"
#include "sjis/shift_jis.h"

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
    e.report(e.day, formatted(_("the %s has no terminator (exported without its last byte)"),
                              _(day_field_names[f])));
    return bytes.substr(0, bytes.size() - 1);
}

std::string exported_cell(MonthExport& e, std::string_view sjis, DayField f)
{
    DecodedText text = decode_sjis(sjis);
    if (!text.sound)
        e.report(e.day,
                 formatted(_("the %s holds bytes that are not Shift JIS (exported as far as it "
                             "is sound)"),
                           _(day_field_names[f])));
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

void export_record(MonthExport& e, Month month, Month dated_as, const DayRecord& r)
{
    std::string_view texts[day_field_count];
    for (int f = 0; f < day_field_count; f++) texts[f] = exported_text(e, r, DayField(f));
    if (texts[field_temperature].empty() && texts[field_sex].empty() && texts[field_diary].empty())
        return;
    if (!is_dated(r, dated_as, e.day)) {
        char held[32];
        std::snprintf(held, sizeof held, "%04d-%02d-%02d", r.year + FIRST_YEAR, r.month, r.day);
        e.report(e.day, formatted(_("the record's date is %s (exported as the day it is)"), held));
    }
    std::string cells[day_field_count];
    for (int f = 0; f < day_field_count; f++) cells[f] = exported_cell(e, texts[f], DayField(f));
    std::string date = iso_date(month, e.day);
    append_csv_row(e.csv, {date, cells[0], cells[1], cells[2]});
}

bool holds_anything(const DayRecord& r)
{
    return r.temperature_text[0] != 0 || r.sex_text[0] != 0 || r.diary_text[0] != 0;
}

// --- import ------------------------------------------------------------------------

int column_of(const std::vector<std::string>& header, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        for (size_t i = 0; i < header.size(); i++)
            if (header[i] == name) return static_cast<int>(i);
    return -1;
}

// The digits at the start of *text, at least `least` and at most `most` of
// them, taken off it; -1 when there are fewer or more.
int take_number(std::string_view* text, size_t least, size_t most)
{
    size_t digits = 0;
    int n = 0;
    while (digits < text->size() && digits <= most && (*text)[digits] >= '0' &&
           (*text)[digits] <= '9')
        n = n * 10 + ((*text)[digits++] - '0');
    if (digits < least || digits > most) return -1;
    text->remove_prefix(digits);
    return n;
}

// A real day of a month a month file can be named for, written as the
// export writes it (2026-11-03) or as a spreadsheet saves it back
// (2026/11/03, 2026/11/3, 2026-11-3): a four-digit year, then month and
// day of one or two digits, the same separator twice.
std::optional<CsvDay> parse_date(std::string_view text)
{
    int year = take_number(&text, 4, 4);
    if (year < 0 || text.empty() || (text[0] != '-' && text[0] != '/')) return std::nullopt;
    char separator = text[0];
    text.remove_prefix(1);
    int month = take_number(&text, 1, 2);
    if (month < 0 || text.empty() || text[0] != separator) return std::nullopt;
    text.remove_prefix(1);
    int day = take_number(&text, 1, 2);
    Month m{year, month};
    if (day < 1 || !text.empty() || !is_valid_month(m) || day > days_in_month_of(year, month))
        return std::nullopt;
    return CsvDay{0, m, day, {}, {}};
}

// A number as a spreadsheet may write it back: an optional '-', digits, at
// most one '.', at least one digit.
bool is_decimal_number(std::string_view text)
{
    if (text.starts_with('-')) text.remove_prefix(1);
    size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
    auto all_digits = [](std::string_view t) {
        return t.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return all_digits(whole) && all_digits(fraction) && whole.size() + fraction.size() > 0;
}

// A decimal number without the zeros that say nothing: those before the
// first digit of its whole part and after the last of its fraction, and a
// point with no fraction after it ("036.50" and "36.5" are "36.5", "36.0"
// and "36" are "36", ".5" is "0.5").
std::string plain_number(std::string_view text)
{
    std::string sign = text.starts_with('-') ? "-" : "";
    if (!sign.empty()) text.remove_prefix(1);
    size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
    whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
    fraction = fraction.substr(0, fraction.find_last_not_of('0') + 1);
    std::string plain = sign + (whole.empty() ? "0" : std::string(whole));
    return fraction.empty() ? plain : plain + "." + std::string(fraction);
}

// A number the field cannot hold as written, made short enough without
// changing its value: the zeros at the end of its fraction taken off one
// by one, and the point when no fraction is left ("36.500" is "36.50",
// "36.0000" "36.00"; a SEX of "1.0", in two characters, "1").
std::string fitted_number(std::string text, size_t limit)
{
    if (text.size() <= limit || text.find('.') == std::string::npos) return text;
    while (text.size() > limit && text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

bool has_control_character(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// The same value, also when the month file holds it under another code of
// the same character (NEC's ≒ 8790h for JIS's 81E0h), and a number as a
// spreadsheet wrote it back (36.50 or 36.500 for 36.5, 36 for 36.0).
bool same_text(DayField f, std::string_view held, const std::string& incoming)
{
    if (held == incoming) return true;
    if (f != field_diary && is_decimal_number(held) && is_decimal_number(incoming))
        return plain_number(held) == plain_number(incoming);
    DecodedText decoded = decode_sjis(held);
    return decoded.sound && encode_sjis(decoded.utf8).sjis == incoming;
}

// The text as the field can hold it, in Shift JIS, or none with *why saying
// why not; name is what the messages call the text. A number longer than
// its field is fitted to it first (fitted_number).
std::optional<std::string> text_for_field(DayField f, const char* name, std::string_view utf8,
                                          bool cp932, std::string* why)
{
    size_t limit = static_cast<size_t>(field_limits[f]);
    std::string text(utf8);
    if (f != field_diary && is_decimal_number(text)) text = fitted_number(text, limit);
    if (f != field_diary && !is_typed_number(text)) {
        *why = formatted(_("the %s %s is not a number as the diary takes it (digits, . and -)"),
                         name, text.c_str());
    } else if (has_control_character(text)) {
        *why = formatted(_("the %s holds a control character (a line break or a tab)"), name);
    } else if (EncodedText e = encode_sjis(text); e.not_utf8) {
        *why = formatted(cp932 ? _("the %s holds bytes that are not Shift JIS (CP932)")
                               : _("the %s is not UTF-8"),
                         name);
    } else if (!e.unconvertible.empty()) {
        *why = formatted(_("the %s holds %s, which Shift JIS cannot hold"), name,
                         e.unconvertible.c_str());
    } else if (e.sjis.size() > limit && f != field_diary) {
        *why = formatted(_("the %s %s is longer than %zu characters"), name, text.c_str(), limit);
    } else if (e.sjis.size() > limit) {
        *why = formatted(_("the %s is %zu bytes in Shift JIS, more than %zu (%zu double-byte "
                           "characters)"),
                         name, e.sjis.size(), limit, limit / 2);
    } else {
        return std::move(e.sjis);
    }
    return std::nullopt;
}

// --- what drip's columns give ------------------------------------------------------

// The word the diary text of a period day gets, which the chart looks for.
constexpr char period_word[] = "\x90\xb6\x97\x9d";  // 生理
// The words that already say so, in a note or a diary text.
constexpr const char* period_words[] = {"生理", "月経"};

bool names_period(std::string_view utf8)
{
    for (const char* word : period_words)
        if (utf8.find(word) != std::string_view::npos) return true;
    return false;
}

// drip writes true and false; a spreadsheet saves them back as TRUE and FALSE.
bool is_true(std::string_view cell)
{
    return cell.size() == 4 && strncasecmp(cell.data(), "true", 4) == 0;
}

bool is_above_zero(std::string_view number)
{
    return !number.starts_with('-') && plain_number(number) != "0";
}

// Whether the day's held text already says what the fill would: 生理 where
// the text names 生理 or 月経, drip's SEX 1 (it had sex) where the count is
// above 0.
bool fill_is_held(DayField f, std::string_view held, const std::string& fill)
{
    if (held == fill) return true;
    if (f == field_sex) return is_decimal_number(held) && is_above_zero(held);
    return fill == period_word && names_period(decode_sjis(held).utf8);
}

}  // namespace

bool is_typed_number(std::string_view text)
{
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
            report(e.day, _("the record lies past the month's last day (not exported)"));
    }
}

void CsvDayReader::take(const CsvRow& row)
{
    if (!readable_) return;
    if (!columns_) {
        take_header(row);
        return;
    }
    CsvDay day;
    if (!take_day(row, &day)) return;
    auto [at, fresh] = seen_.emplace(std::pair{day.month, day.day}, day.line);
    if (!fresh) {
        refuse_row(day.line, formatted(_("the day is already on line %d"), at->second));
        return;
    }
    bool brings_anything = false;
    for (int f = 0; f < day_field_count; f++) brings_anything |= day.fields[f].has_value();
    if (brings_anything)
        days.push_back(std::move(day));
    else
        rows_without_values++;
}

std::vector<UnkeptColumn> CsvDayReader::unkept_columns() const
{
    std::vector<UnkeptColumn> unkept;
    if (!columns_) return unkept;
    for (size_t i = 0; i < columns_->count; i++)
        if (!columns_->kept[i]) unkept.push_back({columns_->names[i], columns_->values[i]});
    return unkept;
}

void CsvDayReader::refuse_row(int line, const std::string& why)
{
    // One row may be refused for more than one field: it is one row refused.
    if (line != last_refused_line_) rows_refused++;
    last_refused_line_ = line;
    refuse_(line, why);
}

void CsvDayReader::leave_out(int line, const std::string& why)
{
    if (left_out_) left_out_(line, why);
}

void CsvDayReader::take_header(const CsvRow& header)
{
    Columns c;
    c.count = header.fields.size();
    c.date = column_of(header.fields, {"date", "日付"});
    c.fields[field_temperature] =
        column_of(header.fields, {"temperature", "temperature.value", "体温"});
    c.fields[field_sex] = column_of(header.fields, {"sex", "SEX", "性交"});
    c.fields[field_diary] = column_of(header.fields, {"diary", "日記", "メモ"});
    c.temperature_exclude = column_of(header.fields, {"temperature.exclude"});
    c.bleeding = column_of(header.fields, {"bleeding.value"});
    c.bleeding_exclude = column_of(header.fields, {"bleeding.exclude"});
    c.note = column_of(header.fields, {"note", "note.value"});
    c.partner = column_of(header.fields, {"sex.partner"});
    c.names = header.fields;
    c.kept.assign(c.count, false);
    c.values.assign(c.count, 0);
    for (int column :
         {c.date, c.fields[field_temperature], c.fields[field_sex], c.fields[field_diary],
          c.temperature_exclude, c.bleeding, c.bleeding_exclude, c.note, c.partner})
        if (column >= 0) c.kept[static_cast<size_t>(column)] = true;
    bool any = c.fields[field_temperature] >= 0 || c.fields[field_sex] >= 0 ||
               c.fields[field_diary] >= 0 || c.bleeding >= 0 || c.note >= 0 || c.partner >= 0;
    if (c.date < 0 || !any) {
        refuse_(header.line, _("the header names no date column and none of temperature, "
                               "temperature.value, sex or diary"));
        readable_ = false;
        return;
    }
    columns_ = c;
}

// Checks one row; true when it holds a day to import.
bool CsvDayReader::take_day(const CsvRow& row, CsvDay* day)
{
    bool all_empty = true;
    for (const std::string& f : row.fields) all_empty = all_empty && f.empty();
    if (all_empty) return false;
    Columns& c = *columns_;
    if (row.fields.size() != c.count) {
        refuse_row(row.line,
                   formatted(_("%zu fields where the header has %zu"), row.fields.size(), c.count));
        return false;
    }
    for (size_t i = 0; i < c.count; i++) c.values[i] += !row.fields[i].empty();
    const std::string& date = row.fields[static_cast<size_t>(c.date)];
    std::optional<CsvDay> parsed = parse_date(date);
    if (!parsed) {
        refuse_row(row.line,
                   formatted(_("\"%s\" is no day (YYYY-MM-DD, 1900 to 9999)"), date.c_str()));
        return false;
    }
    *day = std::move(*parsed);
    day->line = row.line;
    bool bad = false;
    for (int f = 0; f < day_field_count; f++) {
        if (c.fields[f] < 0) continue;
        std::string_view cell = unguarded_cell(row.fields[static_cast<size_t>(c.fields[f])]);
        if (cell.empty()) continue;
        if (f == field_temperature && c.temperature_exclude >= 0 &&
            is_true(row.fields[static_cast<size_t>(c.temperature_exclude)])) {
            leave_out(row.line, formatted(_("the temperature %s is marked excluded "
                                            "(temperature.exclude): not imported"),
                                          std::string(cell).c_str()));
            continue;
        }
        day->fields[f] = field_text(row.line, DayField(f), cell, row.cp932, &bad);
    }
    return !bad && take_peer_columns(row, day);
}

// drip's bleeding, note and sex.partner, as fills of the day's diary text
// and SEX; false when the row is refused.
bool CsvDayReader::take_peer_columns(const CsvRow& row, CsvDay* day)
{
    const Columns& c = *columns_;
    auto cell = [&](int column) {
        return column < 0 ? std::string_view() : unguarded_cell(row.fields[size_t(column)]);
    };
    bool period = false;
    if (std::string bleeding(cell(c.bleeding)); !bleeding.empty()) {
        if (!is_decimal_number(bleeding)) {
            refuse_row(row.line,
                       formatted(_("the bleeding.value %s is not a number"), bleeding.c_str()));
            return false;
        }
        if (is_true(cell(c.bleeding_exclude)))
            leave_out(row.line, formatted(_("the bleeding %s is marked excluded "
                                            "(bleeding.exclude): no 生理 for it"),
                                          bleeding.c_str()));
        else if (!is_above_zero(bleeding))
            leave_out(row.line,
                      formatted(_("the bleeding.value is %s, not above 0: no 生理 for it"),
                                bleeding.c_str()));
        else
            period = true;
    }
    std::optional<std::string> fills[day_field_count];
    fills[field_diary] = diary_fill(row, period);
    // Made of one character, not assigned "1": GCC 12's -Wrestrict takes
    // that for an overlapping copy once inlined (its bug 105329).
    if (is_true(cell(c.partner))) fills[field_sex].emplace(1, '1');
    for (int f = 0; f < day_field_count; f++) {
        if (!fills[f]) continue;
        if (!day->fields[f]) {
            day->fields[f] = std::move(fills[f]);
            day->fill_only[f] = true;
            continue;
        }
        leave_out(row.line, formatted(_("the row's own %s comes first: \"%s\" is not imported"),
                                      _(day_field_names[f]), decode_sjis(*fills[f]).utf8.c_str()));
    }
    return true;
}

// The diary text drip's columns give a row: 生理 for a period day, its
// note, or both, 生理 before the note (unless the note names 生理 or 月経
// itself), where they fit the field together.
std::optional<std::string> CsvDayReader::diary_fill(const CsvRow& row, bool period)
{
    const Columns& c = *columns_;
    std::string_view note = c.note < 0 ? "" : unguarded_cell(row.fields[size_t(c.note)]);
    std::optional<std::string> text;
    if (!note.empty()) {
        std::string why;
        text = text_for_field(field_diary, _("note"), note, row.cp932, &why);
        if (!text) leave_out(row.line, formatted(_("%s: not imported"), why.c_str()));
    }
    if (!period || (text && names_period(note))) return text;
    if (!text) return period_word;
    std::string both = std::string(period_word) + " " + *text;
    if (both.size() <= DIARY_TEXT_MAX) return both;
    leave_out(row.line, formatted(_("生理 and the note are %zu bytes in Shift JIS together, more "
                                    "than %d: the note is not imported"),
                                  both.size(), DIARY_TEXT_MAX));
    return period_word;
}

// The field's Shift JIS text, or an empty optional after a refusal.
std::optional<std::string> CsvDayReader::field_text(int line, DayField f, std::string_view utf8,
                                                    bool cp932, bool* bad)
{
    std::string why;
    std::optional<std::string> text = text_for_field(f, _(day_field_names[f]), utf8, cp932, &why);
    if (!text) {
        refuse_row(line, why);
        *bad = true;
    }
    return text;
}

std::string_view held_text(const DayRecord& r, DayField f)
{
    std::string_view bytes(reinterpret_cast<const char*>(field_of(r, f)), field_size(f) - 1);
    return bytes.substr(0, bytes.find('\0'));
}

DayOutcome apply_day(DayRecord* records, const CsvDay& d, bool replace, const Conflict& conflict,
                     const FillLeftOut& left_out)
{
    DayRecord& r = records[d.day - 1];
    const std::string* incoming[day_field_count] = {};
    bool same = false, conflicting = false, any_left_out = false;
    for (int f = 0; f < day_field_count; f++) {
        if (!d.fields[f] || d.fill_only[f]) continue;
        std::string_view held = held_text(r, DayField(f));
        if (same_text(DayField(f), held, *d.fields[f])) {
            same = true;
            continue;
        }
        incoming[f] = &*d.fields[f];
        if (!held.empty()) {
            conflicting = true;
            conflict(DayField(f), held);
        }
    }
    if (conflicting && !replace) return DayOutcome::kept;
    for (int f = 0; f < day_field_count; f++) {
        if (!d.fields[f] || !d.fill_only[f]) continue;
        std::string_view held = held_text(r, DayField(f));
        if (held.empty()) {
            incoming[f] = &*d.fields[f];
        } else if (fill_is_held(DayField(f), held, *d.fields[f])) {
            same = true;
        } else {
            any_left_out = true;
            if (left_out) left_out(DayField(f), held, *d.fields[f]);
        }
    }
    bool written = false;
    for (int f = 0; f < day_field_count; f++) {
        if (!incoming[f]) continue;
        std::memset(field_of(r, DayField(f)), 0, field_size(DayField(f)));
        std::memcpy(field_of(r, DayField(f)), incoming[f]->data(), incoming[f]->size());
        written = true;
    }
    if (!written) return any_left_out && !same ? DayOutcome::left_out : DayOutcome::same;
    // As the field edit leaves a day it has edited.
    bool out_of_range;
    r.bar_end = bar_end_for_temperature(r.temperature_text, &out_of_range);
    return DayOutcome::written;
}
