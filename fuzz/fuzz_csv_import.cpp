// A CSV of arbitrary bytes, read as diary98 import reads it (in pieces, within
// limits, UTF-8 or else Shift JIS): nothing may crash, and the days it takes must go out and come
// back unchanged. They are written into new months as the import writes them, exported, and that
// CSV imported again into new months: every one of its rows is taken, the months are byte for byte
// the first ones and their export is the same text. No exported cell is one a spreadsheet would run
// as a formula.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "commands/csv_file.h"
#include "commands/diary_csv.h"

namespace {

constexpr CsvLimits limits{1024, 200};

void fail(const char* what)
{
    std::fprintf(stderr, "CSV import fuzz: %s\n", what);
    std::abort();
}

using Records = std::array<DayRecord, MONTH_RECORDS>;
using Months = std::map<Month, Records>;

// The days a CSV gives, fed in pieces of piece bytes; *refusals counts the
// rows refused.
std::vector<CsvDay> read_days(std::string_view csv, size_t piece, int* refusals)
{
    CsvDayReader days([&](int, const std::string&) { (*refusals)++; });
    CsvReader reader(
        limits, [&](CsvRow&& row) { days.take(row); }, CsvText::utf8_or_cp932);
    bool going = true;
    for (size_t at = 0; going && at < csv.size(); at += piece)
        going = reader.feed(csv.substr(at, piece));
    if (going) reader.finish();
    if (reader.stop() != CsvStop::none) (*refusals)++;
    return std::move(days.days);
}

// The days in months that had no file, as the import makes them; a month
// that got no day's value is not made.
Months new_months(const std::vector<CsvDay>& days)
{
    Months months;
    std::map<Month, bool> written;
    for (const CsvDay& d : days) {
        auto [at, fresh] = months.try_emplace(d.month);
        if (fresh) {
            at->second = {};
            stamp_dates(at->second.data(), d.month);
        }
        auto conflict = [](DayField, std::string_view) { fail("a new month held a value"); };
        if (apply_day(at->second.data(), d, false, conflict) == DayOutcome::written)
            written[d.month] = true;
    }
    std::erase_if(months, [&](const auto& month) { return !written[month.first]; });
    return months;
}

std::string exported(const Months& months)
{
    std::string csv;
    append_csv_header(csv);
    auto damaged = [](int, const std::string&) { fail("a month the import made is damaged"); };
    for (const auto& [month, records] : months)
        append_month_rows(csv, month, month, records.data(), damaged);
    return csv;
}

bool runs_as_formula(std::string_view cell, bool numeric_column)
{
    if (cell.empty() || std::string_view("=+-@\t\r").find(cell[0]) == std::string_view::npos)
        return false;
    return !(numeric_column && is_typed_number(cell));
}

void check_no_formulas(const std::string& csv)
{
    CsvTable table = read_csv(csv);
    if (!table.ok) fail("the export is no CSV");
    for (size_t i = 1; i < table.rows.size(); i++) {
        const std::vector<std::string>& cells = table.rows[i].fields;
        if (cells.size() != 4) fail("an exported row has not four cells");
        for (size_t c = 1; c < 4; c++)
            if (runs_as_formula(cells[c], c < 3)) fail("an exported cell runs as a formula");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return -1;
    // The first byte chooses how the text comes in: in pieces of 1 to 256 bytes.
    size_t piece = static_cast<size_t>(data[0]) + 1;
    std::string_view csv(reinterpret_cast<const char*>(data) + 1, size - 1);
    int refusals = 0;
    Months first = new_months(read_days(csv, piece, &refusals));
    std::string out = exported(first);
    check_no_formulas(out);

    int again = 0;
    Months second = new_months(read_days(out, out.size(), &again));
    if (again != 0) fail("a row of the export was refused");
    if (second.size() != first.size()) fail("the months came back fewer or more");
    for (const auto& [month, records] : first) {
        auto found = second.find(month);
        if (found == second.end() ||
            std::memcmp(found->second.data(), records.data(), MONTH_FILE_SIZE) != 0)
            fail("a month came back changed");
    }
    if (exported(second) != out) fail("the export of the months imported again differs");
    return 0;
}
