// The diary's CSV, as `diary98 export` writes it and `diary98 import` reads
// it back: UTF-8, a header, then a line for each day that holds anything.
//
//   date,temperature,sex,diary
//   2026-11-03,36.45,1,"病院へ、薬をもらう"
//   2026-11-04,36.5,,'=1+1
//
// A cell a spreadsheet would run as a formula goes out with a ' before it,
// which import takes off again (csv_file.h). A temperature or SEX as the
// diary's editor takes it (digits, '.' and '-') names no function, cell or
// command, so it goes out as it is and a spreadsheet reads -0.5 as the
// number; any other text of those fields (a damaged or foreign record) is
// guarded as the diary text is.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/csv_file.h"
#include "i18n/i18n.h"
#include "month/month_format.h"

enum DayField { field_temperature, field_sex, field_diary, day_field_count };
// In English; _() gives them in the user's language.
inline constexpr const char* day_field_names[day_field_count] = {N_("temperature"), N_("SEX"),
                                                                 N_("diary text")};

// What the diary's editor lets into the temperature and SEX fields.
bool is_typed_number(std::string_view text);

// --- export ------------------------------------------------------------------------

// "date,temperature,sex,diary"
void append_csv_header(std::string& csv);

// Something wrong with the record of a day, as a line of the export's report.
using RecordReport = std::function<void(int day, const std::string& what)>;

// The rows of the days of month that hold anything, from its 31 records,
// dated as the days of month. dated_as is the month its records are meant
// to carry: a record dated otherwise is reported (and exported as the day it
// is), as is every text that is not sound and a record past the month's end
// that holds anything.
void append_month_rows(std::string& csv, Month month, Month dated_as, const DayRecord* records,
                       const RecordReport& report);

// --- import ------------------------------------------------------------------------

// One day of a CSV: the Shift JIS texts it brings; none for an empty field.
struct CsvDay {
    int line;
    Month month;
    int day;
    std::optional<std::string> fields[day_field_count];
    // The field's text is what a peer tracker's columns give it (drip's
    // bleeding and note the diary text, its sex.partner the SEX): written
    // only where the day holds nothing, never over what the diary holds.
    bool fill_only[day_field_count] = {};
};

// A column of the CSV that nothing of the diary comes from, and how many of
// its rows hold a value there.
struct UnkeptColumn {
    std::string name;
    int values;
};

// Takes the records of a CSV one by one, its header first: the export's
// columns, the diary's own words for them (日付, 体温, SEX or 性交, 日記 or
// メモ), or drip's (below). Each day it can take goes to days; a row that
// does not fit the diary is refused with its line, and so is a day already
// taken. A temperature or SEX that a spreadsheet wrote back longer than its
// field (36.500) loses the zeros at the end of its fraction that make it so.
//
// drip's export has a column for each thing its user can note of a day
// (49, named thing.detail, the newest day first); the diary takes these:
//   date                 the day
//   temperature.value    the temperature
//   temperature.exclude  true: a reading its user set aside, left out
//   bleeding.value       above 0: 生理 as the day's diary text, which the
//                        chart reads as a period day
//   bleeding.exclude     true: bleeding its user set aside, left out
//   note (or note.value) the day's diary text, after 生理 when both fit
//   sex.partner          true: SEX 1 (drip says whether, not how often)
// A value left out is told to left_out with its line and why; every other
// column's values are counted (unkept_columns).
class CsvDayReader {
  public:
    using Refusal = std::function<void(int line, const std::string& why)>;
    explicit CsvDayReader(Refusal refuse, Refusal left_out = {})
        : refuse_(std::move(refuse)), left_out_(std::move(left_out))
    {
    }

    void take(const CsvRow& row);
    // False after a header that names no date or no field of the diary's:
    // nothing of that CSV is the diary's.
    bool readable() const { return readable_; }
    // The header's columns the diary takes nothing from, in its order.
    std::vector<UnkeptColumn> unkept_columns() const;

    std::vector<CsvDay> days;
    int rows_refused = 0;
    int rows_without_values = 0;  // rows of a day that held nothing the diary takes

  private:
    struct Columns {
        int date = -1;
        int fields[day_field_count] = {-1, -1, -1};
        int temperature_exclude = -1, bleeding = -1, bleeding_exclude = -1, note = -1, partner = -1;
        size_t count = 0;
        std::vector<std::string> names;
        std::vector<bool> kept;   // by column: something of the diary comes from it
        std::vector<int> values;  // by column: its values in the rows of days
    };
    void take_header(const CsvRow& header);
    bool take_day(const CsvRow& row, CsvDay* day);
    bool take_peer_columns(const CsvRow& row, CsvDay* day);
    std::optional<std::string> diary_fill(const CsvRow& row, bool period);
    std::optional<std::string> field_text(int line, DayField f, std::string_view cell, bool cp932,
                                          bool* bad);
    void refuse_row(int line, const std::string& why);
    void leave_out(int line, const std::string& why);

    Refusal refuse_, left_out_;
    std::optional<Columns> columns_;
    bool readable_ = true;
    int last_refused_line_ = 0;
    std::map<std::pair<Month, int>, int> seen_;  // the line each day came on
};

// same: the day held all it brings already; left_out: nothing of it could
// be written (each fill the day held something else for).
enum class DayOutcome { same, written, kept, left_out };
// A field of the day that held a value other than the CSV's.
using Conflict = std::function<void(DayField f, std::string_view held)>;
// A fill_only field not written, for the day held another value.
using FillLeftOut = std::function<void(DayField f, std::string_view held, const std::string& fill)>;
// Writes the day's fields into records (its month's 31). A day that holds
// other values is kept whole, each such field told to conflict, unless
// replace; a written day gets the bar end the field edit gives it. A number
// the month file holds as another text of the same value (36.5 for the
// CSV's 36.50) is the same value, and keeps its text. A fill_only field
// is written where the day holds nothing; what the day holds already says
// the same (生理 where its text names 生理 or 月経, SEX 1 where it holds a
// count above 0) or stays, told to left_out.
DayOutcome apply_day(DayRecord* records, const CsvDay& day, bool replace, const Conflict& conflict,
                     const FillLeftOut& left_out = {});

// The text a field of r holds, as the diary shows it: up to its terminator,
// never past the field.
std::string_view held_text(const DayRecord& r, DayField f);
