/*
 * Writes CSV records field by field and reads CSV text through libcsv's push parser. The writer
 * quotes a field when its content demands it. The reader feeds the parser line by line; the
 * parser's callbacks gather fields in the Reader and turn them into a row when the record ends, so
 * the Reader carries an open record from one line to the next.
 */
#include "tools/csv_file.h"

#include <csv.h>

namespace {

bool needs_quotes(std::string_view field)
{
    return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

void append_field(std::string& out, std::string_view field)
{
    if (!needs_quotes(field)) {
        out += field;
        return;
    }
    // Quoted, each quote doubled: at most twice the field and the two quotes.
    size_t at = out.size();
    // csv_write quotes whatever it is given: a"b is 3 bytes, gets room for 8 and fills 6, and the
    // second resize drops the rest.
    out.resize(at + 2 * field.size() + 2);
    out.resize(at + csv_write(out.data() + at, out.size() - at, field.data(), field.size()));
}

int no_spaces(unsigned char) { return 0; }

struct Reader {
    CsvTable table;
    std::vector<std::string> fields;
    int line = 0;      // the line being fed
    int row_line = 0;  // the line the open record started on
    bool row_open = false;
};

void end_of_field(void* data, size_t size, void* context)
{
    // Copied, as libcsv reuses its buffer for the next field.
    static_cast<Reader*>(context)->fields.emplace_back(static_cast<const char*>(data), size);
}

void end_of_row(int, void* context)
{
    auto* reader = static_cast<Reader*>(context);
    reader->table.rows.push_back({reader->row_line, std::move(reader->fields)});
    reader->fields.clear();
    reader->row_open = false;
}

bool is_blank_line(std::string_view line) { return line == "\n" || line == "\r\n"; }

}  // namespace

void append_csv_row(std::string& out, const std::vector<std::string_view>& fields)
{
    for (size_t i = 0; i < fields.size(); i++) {
        if (i > 0) out += ',';
        append_field(out, fields[i]);
    }
    out += "\r\n";
}

CsvTable read_csv(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    csv_parser parser;
    csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI);
    csv_set_space_func(&parser, no_spaces);
    Reader reader;
    // Fed a line at a time, so that each record knows the line it starts on
    // (a quoted field may run over several).
    while (!text.empty() && reader.table.ok) {
        size_t end = text.find('\n');
        size_t length = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line = text.substr(0, length);
        text.remove_prefix(length);
        reader.line++;
        // A blank line ends no record, so opening one here would give the next row too early a
        // line: after a header and a blank line the row is on 3, not 2.
        if (!reader.row_open && !is_blank_line(line)) {
            reader.row_line = reader.line;
            reader.row_open = true;
        }
        if (csv_parse(&parser, line.data(), line.size(), end_of_field, end_of_row, &reader) !=
            line.size()) {
            reader.table.ok = false;
            reader.table.error_line = reader.line;
        }
    }
    // Ends a last record that has no line break. It fails inside an open quote, which is reported
    // where its record began.
    if (reader.table.ok && csv_fini(&parser, end_of_field, end_of_row, &reader) != 0) {
        reader.table.ok = false;
        reader.table.error_line = reader.row_line;
    }
    csv_free(&parser);
    return std::move(reader.table);
}
