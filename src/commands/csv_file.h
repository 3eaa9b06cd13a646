// CSV as RFC 4180 has it, over libcsv: rows of fields, a field quoted when it
// holds a comma, a quote or a line break, records ended by CRLF. Spaces are
// part of a field, as the RFC says (libcsv would trim them by default).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Appends one record to out.
void append_csv_row(std::string& out, const std::vector<std::string_view>& fields);

// A spreadsheet takes a cell that starts with = + - @, a tab or a carriage
// return for a formula, and a formula can run a command. Such a text is
// written with a ' before it, which makes the rest plain text there. So
// that reading it back takes off exactly what writing put on, a text of
// apostrophes followed by one of those gets one more ' too; reading takes
// one ' off a cell of apostrophes followed by one of those, and leaves
// every other cell as it is.
std::string guarded_cell(std::string_view text);
std::string_view unguarded_cell(std::string_view cell);

struct CsvRow {
    int line;  // the line of the file the record starts on, from 1
    std::vector<std::string> fields;
    bool cp932 = false;  // the text was read as Shift JIS (CP932)
};

// What a reader takes at most, so that no input makes it grow without end.
struct CsvLimits {
    size_t longest_record;  // bytes of one record, its quoted line breaks included
    int most_lines;         // lines of the whole text, empty ones included
};
constexpr CsvLimits no_csv_limits{static_cast<size_t>(-1), -1};

enum class CsvStop {
    none,
    not_csv,          // a quote out of place, or a quoted field never closed
    record_too_long,  // longer than longest_record
    too_many_lines,   // more than most_lines
};

// The character set of a CSV's text. A CSV that a spreadsheet saved in Japan
// is UTF-8 (with or without a byte order mark) or Shift JIS as Windows
// writes it (code page 932); in either the bytes of quotes, commas and line
// ends never occur inside a character, so the records are found the same way.
enum class CsvText {
    utf8,
    cp932,
    // UTF-8 when it starts with a byte order mark, or when the first line
    // that holds anything but ASCII is UTF-8 throughout; CP932 otherwise.
    utf8_or_cp932,
};

// Reads a CSV as it comes, a piece at a time, handing on each record as it
// ends, its fields in UTF-8. LF and CRLF line ends alike; a UTF-8 byte order
// mark at the start is skipped; empty lines are no records. A byte of a
// CP932 text that opens no character is handed on as it is, so the field
// holding it is not UTF-8.
class CsvReader {
  public:
    using RowHandler = std::function<void(CsvRow&&)>;
    CsvReader(CsvLimits limits, RowHandler on_row, CsvText text = CsvText::utf8);
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // False once the text stopped being readable; stop() says why.
    bool feed(std::string_view bytes);
    // After the last piece: the record the text ends in, if it has no line end.
    bool finish();

    CsvStop stop() const { return stop_; }
    // utf8_or_cp932 until a line decides it.
    CsvText text() const { return text_; }
    int stop_line() const { return stop_line_; }  // where it stopped, from 1

  private:
    bool take_line();
    static void end_of_field(void* data, size_t size, void* context);
    static void end_of_row(int, void* context);

    void decode_line();

    CsvLimits limits_;
    RowHandler on_row_;
    CsvText text_;
    struct csv_parser* parser_;
    std::string line_;  // the line coming in, up to its line end
    std::vector<std::string> fields_;
    int lines_ = 0;     // lines taken
    int row_line_ = 0;  // the line the open record started on
    bool row_open_ = false;
    size_t record_bytes_ = 0;
    CsvStop stop_ = CsvStop::none;
    int stop_line_ = 0;
};

struct CsvTable {
    std::vector<CsvRow> rows;  // the header first; empty lines are no rows
    bool ok = true;
    int error_line = 0;  // where the text stops being CSV (a stray quote), when !ok
};
// A whole text at once, without limits.
CsvTable read_csv(std::string_view text);
