// CSV as RFC 4180 has it, over libcsv: rows of fields, a field quoted when it
// holds a comma, a quote or a line break, records ended by CRLF. Spaces are
// part of a field, as the RFC says (libcsv would trim them by default).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Appends one record to out.
void append_csv_row(std::string& out, const std::vector<std::string_view>& fields);

struct CsvRow {
    int line;  // the line of the file the record starts on, from 1
    std::vector<std::string> fields;
};
struct CsvTable {
    std::vector<CsvRow> rows;  // the header first; empty lines are no rows
    bool ok = true;
    int error_line = 0;  // where the text stops being CSV (a stray quote), when !ok
};
// LF and CRLF line ends alike; a UTF-8 byte order mark at the start is skipped.
CsvTable read_csv(std::string_view text);
