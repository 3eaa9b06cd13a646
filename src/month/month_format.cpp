/*
 * Converts a month between its Month value, file name, typed text and record dates, and compares
 * records by their texts. Both parsers cut the input into digit runs, turn them into ints with
 * number and pass the pair through valid, so malformed and out-of-range input alike end as
 * nullopt. Month holds the full year while file names and records hold it less FIRST_YEAR. The
 * functions that write names, labels and dates don't check their month: callers pass a valid one.
 */
#include "month/month_format.h"

#include <charconv>
#include <cstdio>

namespace {

constexpr std::string_view name_prefix = "nore";
constexpr std::string_view name_suffix = ".dat";

bool all_digits(std::string_view s)
{
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<int> number(std::string_view digits)
{
    // Nine digits at most fit an int, so from_chars cannot overflow and its result goes unchecked.
    if (!all_digits(digits) || digits.size() > 9) return std::nullopt;
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

std::optional<Month> valid(int year, int month)
{
    Month m{year, month};
    if (!is_valid_month(m)) return std::nullopt;
    return m;
}

}  // namespace

bool is_valid_month(Month m)
{
    return m.year >= FIRST_YEAR && m.year <= LAST_YEAR && m.month >= 1 && m.month <= 12;
}

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month_of(int year, int month)
{
    switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12: return 31;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    case 2: return is_leap_year(year) ? 29 : 28;
    default: return 30;
    }
}

std::optional<Month> next_month(Month m)
{
    return m.month == 12 ? valid(m.year + 1, 1) : valid(m.year, m.month + 1);
}

std::optional<Month> previous_month(Month m)
{
    return m.month == 1 ? valid(m.year - 1, 12) : valid(m.year, m.month - 1);
}

std::string month_file_name(Month m)
{
    char name[32];
    std::snprintf(name, sizeof name, "%.*s%d%02d%.*s", static_cast<int>(name_prefix.size()),
                  name_prefix.data(), m.year - FIRST_YEAR, m.month,
                  static_cast<int>(name_suffix.size()), name_suffix.data());
    return name;
}

std::optional<Month> month_of_file_name(std::string_view path)
{
    // Without a slash rfind gives npos, and adding 1 wraps to 0: the whole path is the name.
    std::string_view name = path.substr(path.rfind('/') + 1);
    if (!name.starts_with(name_prefix) || !name.ends_with(name_suffix)) return std::nullopt;
    std::string_view digits =
        name.substr(name_prefix.size(), name.size() - name_prefix.size() - name_suffix.size());
    // The last two digits are the month, the rest the year: 9305 gives 93 and 05, so 1993-05;
    // 1900-01 is 001.
    if (digits.size() < 3) return std::nullopt;
    std::string_view year_digits = digits.substr(0, digits.size() - 2);
    // One name a month: the year is written without leading zeros.
    if (year_digits.size() > 1 && year_digits[0] == '0') return std::nullopt;
    auto year = number(year_digits);
    auto month = number(digits.substr(digits.size() - 2));
    if (!year || !month) return std::nullopt;
    return valid(*year + FIRST_YEAR, *month);
}

std::optional<Month> parse_month(std::string_view text)
{
    std::string_view year_digits, month_digits;
    size_t separator = text.find_first_of("-/");
    if (separator == std::string_view::npos) {
        if (text.size() != 6) return std::nullopt;
        year_digits = text.substr(0, 4);
        month_digits = text.substr(4);
    } else {
        year_digits = text.substr(0, separator);
        month_digits = text.substr(separator + 1);
        // After a separator one digit will do, as in 2026-5; without one, six characters are
        // needed to tell year from month.
        if (month_digits.empty() || month_digits.size() > 2) return std::nullopt;
    }
    if (year_digits.size() != 4) return std::nullopt;
    auto year = number(year_digits);
    auto month = number(month_digits);
    if (!year || !month) return std::nullopt;
    return valid(*year, *month);
}

std::string month_label(Month m)
{
    char label[16];
    std::snprintf(label, sizeof label, "%04d-%02d", m.year, m.month);
    return label;
}

bool record_has_valid_date(const DayRecord& r)
{
    int year = r.year + FIRST_YEAR;
    // The month is checked first, since days_in_month_of answers 30 even for month 0 or 13.
    return is_valid_month({year, r.month}) && r.day >= 1 &&
           r.day <= days_in_month_of(year, r.month);
}

std::optional<Month> month_of_records(const DayRecord* records)
{
    // Reads the first record unasked: the caller must pass at least one.
    const DayRecord& first = records[0];
    if (first.day != 1 || !record_has_valid_date(first)) return std::nullopt;
    return Month{first.year + FIRST_YEAR, first.month};
}

void stamp_dates(DayRecord* records, Month m)
{
    // The array needs room for this many records; in a 28-day February the last three stay as they
    // were.
    int days = days_in_month_of(m.year, m.month);
    for (int i = 0; i < days; i++) {
        records[i].year = static_cast<int16_t>(m.year - FIRST_YEAR);
        records[i].month = static_cast<uint8_t>(m.month);
        records[i].day = static_cast<uint8_t>(i + 1);
    }
}

namespace {

template <size_t size> bool same_text(const uint8_t (&a)[size], const uint8_t (&b)[size])
{
    for (size_t i = 0; i < size; i++) {
        // Compared before the terminator test, so a text that is only the start of the other
        // differs where it ends; a zero reached below ends both.
        if (a[i] != b[i]) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

}  // namespace

bool same_day_texts(const DayRecord& a, const DayRecord& b)
{
    return same_text(a.temperature_text, b.temperature_text) && same_text(a.sex_text, b.sex_text) &&
           same_text(a.diary_text, b.diary_text);
}
